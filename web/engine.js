// The page's and the worker's view of the WebAssembly library: the format
// and option catalogues of koriva.h, texts between JavaScript strings and
// the units of a format, and conversion.  Nothing here converts text itself:
// every conversion is the library's.
//
// How a format's text appears in JavaScript:
//   UTF-16 formats (unit_bytes 2): the string's own UTF-16 units;
//   text_form "bytes" (ANSI, ISO15919_ANSI, TVRCODE): one Latin-1 character
//     per byte, U+0000 to U+00FF;
//   every other byte format (UTF-8, MALTRANS, the keystrokes, ISO15919_UTF_8,
//     BRAILLE): UTF-8 text, as the koriva tool reads and writes it.
"use strict";

function KorivaEngine(M) {
  const utf8 = new TextEncoder();
  const utf8Decoder = new TextDecoder("utf-8");

  function cString(ptr) { return ptr ? M.UTF8ToString(ptr) : ""; }
  function withCString(s, f) {
    const bytes = utf8.encode(s);
    const p = M._malloc(bytes.length + 1);
    M.HEAPU8.set(bytes, p);
    M.HEAPU8[p + bytes.length] = 0;
    try { return f(p); } finally { M._free(p); }
  }

  // A catalogue of koriva.h (koriva_formats, koriva_options): an array of
  // structs of `fields` 4-byte fields on wasm32, each entry built by `make`
  // from its fields as unsigned (u) and signed (s) words.
  function readCatalogue(list, fields, make) {
    const countPtr = M._malloc(4);
    const base = list(countPtr);
    const n = M.HEAPU32[countPtr >> 2];
    M._free(countPtr);
    const entries = [];
    for (let i = 0; i < n; ++i) {
      const w = (base >> 2) + i * fields;
      entries.push(make(M.HEAPU32.subarray(w, w + fields), M.HEAP32.subarray(w, w + fields)));
    }
    return entries;
  }
  // struct koriva_format_info
  function readFormats() {
    return readCatalogue(M._koriva_formats, 8, (u, s) => ({
      name: cString(u[0]), aliases: cString(u[1]), unitBytes: s[2],
      readable: s[3] !== 0, writable: s[4] !== 0, comparable: s[5] !== 0,
      textForm: cString(u[6]), description: cString(u[7]),
    }));
  }
  // struct koriva_option_info
  function readOptions() {
    return readCatalogue(M._koriva_options, 3, (u) => {
      const values = cString(u[1]).split(" ").filter(Boolean);
      return { key: cString(u[0]), values, defaultValue: values[0], description: cString(u[2]) };
    });
  }

  const formats = readFormats();
  const byName = new Map(formats.map((f) => [f.name, f]));
  const options = readOptions();

  function format(name) {
    const f = byName.get(name);
    if (!f) throw new Error("unknown format " + name);
    return f;
  }

  // A string as the units of `name`: Uint16Array or Uint8Array.
  function encode(text, name) {
    const f = format(name);
    if (f.unitBytes === 2) {
      const a = new Uint16Array(text.length);
      for (let i = 0; i < text.length; ++i) a[i] = text.charCodeAt(i);
      return a;
    }
    if (f.textForm === "bytes") {
      const a = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) {
        const c = text.charCodeAt(i);
        a[i] = c < 0x100 ? c : 0x3F;  // no byte: "?"
      }
      return a;
    }
    return utf8.encode(text);
  }

  // Units of `name` as a string (the inverse of encode).
  function decode(units, name) {
    const f = format(name);
    if (f.unitBytes === 2 || f.textForm === "bytes") {
      let s = "";
      for (let i = 0; i < units.length; i += 8192) s += String.fromCharCode.apply(null, units.subarray(i, i + 8192));
      return s;
    }
    return utf8Decoder.decode(units);
  }

  // Options as TvrSetProperty stores them: a default clears its key.
  function applyProperties(values) {
    for (const o of options) {
      const v = values && values[o.key] !== undefined ? values[o.key] : o.defaultValue;
      withCString(o.key, (k) => withCString(v === o.defaultValue ? "" : v, (p) => M._TvrSetProperty(k, p)));
    }
  }

  // Converts the units of `from` into the units of `to` with `values`
  // (key -> value; missing keys take their default).
  function convertUnits(units, from, to, values) {
    const fi = format(from), fo = format(to);
    applyProperties(values);
    const inBytes = units.length * fi.unitBytes;
    const inPtr = M._malloc(inBytes + 2);
    (fi.unitBytes === 2 ? M.HEAPU16 : M.HEAPU8).set(units, inPtr / fi.unitBytes);
    M.HEAPU8[inPtr + inBytes] = 0;
    M.HEAPU8[inPtr + inBytes + 1] = 0;
    try {
      return withCString(from, (pf) => withCString(to, (pt) => {
        const capacity = M._TvrConvert(inPtr, pf, 0, pt, 0);
        const outPtr = M._malloc(capacity * fo.unitBytes);
        try {
          const n = M._TvrConvert(inPtr, pf, outPtr, pt, capacity);
          return fo.unitBytes === 2 ? M.HEAPU16.slice(outPtr / 2, outPtr / 2 + n) : M.HEAPU8.slice(outPtr, outPtr + n);
        } finally { M._free(outPtr); }
      }));
    } finally { M._free(inPtr); }
  }

  function convert(text, from, to, values) { return decode(convertUnits(encode(text, from), from, to, values), to); }

  // The Unicode Braille cells of a Braille ASCII string.
  function brailleCells(ascii) {
    const bytes = utf8.encode(ascii);
    const inPtr = M._malloc(bytes.length + 1), outPtr = M._malloc(bytes.length * 2 + 2);
    try {
      M.HEAPU8.set(bytes, inPtr);
      M._koriva_web_braille_cells(inPtr, bytes.length, outPtr);
      return decode(M.HEAPU16.subarray(outPtr / 2, outPtr / 2 + bytes.length), "UNICODE");
    } finally { M._free(inPtr); M._free(outPtr); }
  }

  // A text in its format as a zero-terminated copy in the module's memory.
  function withText(text, name, f) {
    const fi = format(name);
    const units = encode(text, name);
    const p = M._malloc(units.length * fi.unitBytes + 2);
    (fi.unitBytes === 2 ? M.HEAPU16 : M.HEAPU8).set(units, p / fi.unitBytes);
    M.HEAPU8[p + units.length * fi.unitBytes] = 0;
    M.HEAPU8[p + units.length * fi.unitBytes + 1] = 0;
    try { return f(p); } finally { M._free(p); }
  }

  // -1, 0 or 1 in Malayalam collation order.
  function compare(a, formatA, b, formatB) {
    return withText(a, formatA, (pa) => withText(b, formatB, (pb) =>
      withCString(formatA, (fa) => withCString(formatB, (fb) => M._TvrCompare(pa, fa, pb, fb)))));
  }

  // The lines of `text` in Malayalam order (stable).
  function sortLines(lines, name) {
    return lines.map((line, i) => ({ line, i }))
      .sort((x, y) => compare(x.line, name, y.line, name) || x.i - y.i).map((e) => e.line);
  }

  return {
    formats, options, format, encode, decode, convertUnits, convert, brailleCells, compare, sortLines,
    version: cString(M._koriva_version()),
  };
}
