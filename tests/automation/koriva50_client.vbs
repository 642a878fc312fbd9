' A scripting client of the automation class koriva50, run by cscript of the
' bitness of the registered DLL:
'
'   cscript //nologo koriva50_client.vbs
'
' Creates the object by both ProgIDs and checks each method, its results and
' its errors.  Prints a line per failed check and the closing line
' "N passed, M failed", and exits with the number of failures.
'
' Every call runs inside a helper with On Error Resume Next that records the
' error number and text at once (some hosts end silently with exit code 0
' on an error that is not handled, so nothing is left to chance).
'
' Malayalam text is written as its UTF-8 bytes and read by the object's
' "UTF-8" reader: some VBScript engines have no ChrW.  Each byte travels as
' the one character that it is in the thread's ANSI code page, and the
' object turns that character back into the byte with the same code page.
' Latin letters with diacritics come back from "UTF-8" to "UNICODE" as the
' characters themselves.
Option Explicit
On Error Resume Next

Dim passed, failed, errNumber, errDescription, errSource
passed = 0
failed = 0

Const kProgId = "Tvr_Koriva.koriva50.1"
Const kFailure = &H80004005

Sub Check(ok, what)
  If ok Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAILED: " & what
  End If
End Sub

Sub Record()
  errNumber = Err.Number
  errDescription = Err.Description
  errSource = Err.Source
  Err.Clear
End Sub

' Checks that the last call raised no error.
Sub CheckNoError(what)
  If errNumber <> 0 Then
    Check False, what & ": error &H" & Hex(errNumber) & " " & errDescription
  End If
End Sub

' Checks that the last call failed with E_FAIL and the description
' "<ProgID>:<message>", the ProgID as its source.
Sub CheckFailure(message, what)
  Check errNumber = kFailure, what & ": Err.Number &H" & Hex(errNumber)
  Check errDescription = kProgId & ":" & message, what & ": Err.Description '" & errDescription & "'"
  Check errSource = kProgId, what & ": Err.Source '" & errSource & "'"
End Sub

Function Create(progId)
  On Error Resume Next
  Err.Clear
  Set Create = CreateObject(progId)
  Record
End Function

Function Convert(o, text, inputFormat, outputFormat)
  On Error Resume Next
  Err.Clear
  Convert = Null
  Convert = o.Convert(text, inputFormat, outputFormat)
  Record
End Function

Function Compare(o, text1, format1, text2, format2)
  On Error Resume Next
  Err.Clear
  Compare = Null
  Compare = o.Compare(text1, format1, text2, format2)
  Record
End Function

Function ConvertDate(o, text, fromEnglish)
  On Error Resume Next
  Err.Clear
  ConvertDate = Null
  ConvertDate = o.ConvertDate(text, fromEnglish)
  Record
End Function

Sub SetProperty(o, key, value)
  On Error Resume Next
  Err.Clear
  o.SetProperty key, value
  Record
End Sub

' The UTF-16 text of UTF-8 bytes given in hexadecimal ("E0 B4 95").
Function FromUtf8(o, hexBytes)
  Dim bytes, parts, i
  parts = Split(hexBytes, " ")
  bytes = ""
  For i = 0 To UBound(parts)
    bytes = bytes & Chr(CInt("&H" & parts(i)))
  Next
  FromUtf8 = Convert(o, bytes, "UTF-8", "UNICODE")
End Function

' Shows a result in a failure line.
Function Show(value)
  If IsNull(value) Then
    Show = "(no result)"
  Else
    Show = "'" & value & "' (" & Len(value) & " units)"
  End If
End Function

Dim o, o1, ka, keralam, iso, r, i, input, expected

' ---- creation by both ProgIDs ----
Set o = Create("Tvr_Koriva.koriva50")
CheckNoError "CreateObject Tvr_Koriva.koriva50"
Check IsObject(o), "CreateObject Tvr_Koriva.koriva50 gives an object"
Set o1 = Create("Tvr_Koriva.koriva50.1")
CheckNoError "CreateObject Tvr_Koriva.koriva50.1"
Check IsObject(o1), "CreateObject Tvr_Koriva.koriva50.1 gives an object"
If Not IsObject(o) Or Not IsObject(o1) Then
  WScript.Echo passed & " passed, " & (failed + 1) & " failed"
  WScript.Quit failed + 1
End If
Check TypeName(o) = "Ikoriva50", "TypeName is the interface's name: " & TypeName(o)

' ---- Convert both ways: ka (U+0D15) ----
ka = FromUtf8(o, "E0 B4 95")
CheckNoError "UTF-8 to UNICODE"
Check Len(ka) = 1, "UTF-8 E0 B4 95 gives one UTF-16 unit: " & Show(ka)
r = Convert(o, ka, "UNICODE", "MALTRANS")
CheckNoError "UNICODE to MALTRANS"
Check r = "ka", "U+0D15 from UNICODE to MALTRANS gives 'ka': " & Show(r)
r = Convert(o1, "ka", "MALTRANS", "UNICODE")
CheckNoError "MALTRANS to UNICODE"
Check r = ka, "'ka' from MALTRANS to UNICODE gives U+0D15: " & Show(r)
r = Convert(o1, r, "unicode", "utf-8")
Check r = Chr(&HE0) & Chr(&HB4) & Chr(&H95), "U+0D15 to UTF-8 gives E0 B4 95 (names in lower case)"

' ---- errors: the message after the ProgID ----
r = Convert(o, "ka", "utf8", "MALTRANS")
CheckFailure "UTF8 - Invalid input format.", "input format 'utf8'"
Check IsNull(r), "no result after a failure"
r = Convert(o, "ka", "MALTRANS", "Latin")
CheckFailure "LATIN - Invalid output format.", "output format 'Latin'"
r = Compare(o, "ka", "MALTRANS", "ka", "roman")
CheckFailure "ROMAN - Invalid data format.", "second compare format 'roman'"
r = Convert(o, "ka", "MALTRANS", "TVRCODE")
CheckNoError "a call after a failure"
Check r = "zd", "a call after a failure works: " & Show(r)

' ---- ISO 15919 in full, both ways ----
keralam = FromUtf8(o, "E0 B4 95 E0 B5 87 E0 B4 B0 E0 B4 B3 E0 B4 82")
iso = FromUtf8(o, "6B C4 93 72 61 E1 B8 B7 61 E1 B9 81")
Check Len(keralam) = 5 And Len(iso) = 7, "test texts made: " & Show(keralam) & ", " & Show(iso)
r = Convert(o, keralam, "UNICODE", "ISO15919")
CheckNoError "UNICODE to ISO15919"
Check r = iso, "UNICODE to ISO15919 gives the whole romanization: " & Show(r)
r = Convert(o, iso, "ISO15919", "UNICODE")
CheckNoError "ISO15919 to UNICODE"
Check r = keralam, "ISO15919 to UNICODE reads the BSTR as UTF-16: " & Show(r)
r = Convert(o, iso, "ISO15919", "MALTRANS")
Check r = "kEraLaM", "ISO15919 to MALTRANS: " & Show(r)

' ---- BRAILLE is no input format ----
r = Convert(o, "ka", "BRAILLE", "UNICODE")
CheckNoError "BRAILLE as input"
Check r = "", "BRAILLE as input gives the empty string: " & Show(r)

' ---- Compare ----
r = Compare(o, "ka", "TVRKBD", "ka", "MALTRANS")
CheckNoError "Compare TVRKBD"
Check r = -1, "Compare with TVRKBD gives -1: " & r
r = Compare(o, "ka", "MALTRANS", ka, "UNICODE")
CheckNoError "Compare MALTRANS, UNICODE"
Check r = 0, "'ka' and U+0D15 are equal: " & r
r = Compare(o, "ka", "MALTRANS", "kha", "MALTRANS")
Check r = -1, "ka sorts before kha: " & r
r = Compare(o, "kha", "MALTRANS", ka, "UNICODE")
Check r = 1, "kha sorts after ka: " & r

' ---- ConvertDate ----
r = ConvertDate(o, "Sunday, 12 March AM", 1)
CheckNoError "ConvertDate from English"
Check r = "~jAyar, 12 mArc pUrvAhna", "ConvertDate from English: " & Show(r)
r = ConvertDate(o, "~jAyar, 12 mArc pUrvAhna", 0)
CheckNoError "ConvertDate into English"
Check r = "SUNDAY, 12 MARCH AM", "ConvertDate into English: " & Show(r)
' 400 markers: 1200 bytes in, 3600 out, more than a new object's 1023.
input = ""
expected = ""
For i = 1 To 400
  input = input & "AM "
  expected = expected & "pUrvAhna "
Next
r = ConvertDate(Create("Tvr_Koriva.koriva50"), input, 1)
CheckNoError "ConvertDate of a long text"
Check r = expected, "ConvertDate on a new object returns the whole long result: " & Len(r) & " units"

' ---- SetProperty steers a later Convert ----
r = Convert(o, "12", "MALTRANS", "BRAILLE")
Check r = "#AB", "digits in Bharati Braille by default: " & Show(r)
SetProperty o, "TVR_KEY_NEMETH", "TRUE"
CheckNoError "SetProperty TVR_KEY_NEMETH"
r = Convert(o1, "12", "MALTRANS", "BRAILLE")
Check r = "#12", "TVR_KEY_NEMETH TRUE gives Nemeth digits, for every object: " & Show(r)
SetProperty o, "TVR_KEY_NEMETH", "false"
r = Convert(o, "12", "MALTRANS", "BRAILLE")
Check r = "#AB", "TVR_KEY_NEMETH false again: " & Show(r)

Set o = Nothing
Set o1 = Nothing
If Err.Number <> 0 Then Check False, "script error &H" & Hex(Err.Number) & " " & Err.Description
WScript.Echo passed & " passed, " & failed & " failed"
WScript.Quit failed
