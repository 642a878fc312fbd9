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

  const STATUS = { "-1": "a zero character in the input", "-2": "bad arguments", "-3": "out of memory",
    "-4": "the library did not start" };
  const ROOM = 1 << 16;  // output units per koriva_convert call

  // A stream from `from` to `to` with `values` (key -> value; a key left
  // out keeps its default).  Close it with close().
  function Stream(from, to, values) {
    const fi = format(from), fo = format(to);
    const s = withCString(from, (pf) => withCString(to, (pt) => M._koriva_open(pf, pt)));
    if (!s) throw new Error("no conversion from " + from + " to " + to);
    for (const o of options) {
      const v = values && values[o.key];
      if (v === undefined || v === o.defaultValue) continue;
      if (withCString(o.key, (k) => withCString(v, (p) => M._koriva_set(s, k, p))) !== 0) {
        M._koriva_close(s);
        throw new Error(o.key + " takes no value " + v);
      }
    }
    const work = M._malloc(16);  // in_used, out_made; the first loss's offset (64 bits) and character
    const out = M._malloc(ROOM * fo.unitBytes);
    return {
      // Converts `units` (of `from`; `last`: they end the text) and hands
      // each piece of output made to `sink` as a fresh typed array.
      convert(units, last, sink) {
        const bytes = units.length * fi.unitBytes;
        const inPtr = M._malloc(bytes || 1);
        (fi.unitBytes === 2 ? M.HEAPU16 : M.HEAPU8).set(units, inPtr / fi.unitBytes);
        try {
          let taken = 0;
          for (;;) {
            const r = M._koriva_convert(s, inPtr + taken * fi.unitBytes, units.length - taken, last ? 1 : 0,
              out, ROOM, work, work + 4);
            taken += M.HEAPU32[work >> 2];
            const made = M.HEAPU32[(work >> 2) + 1];
            if (made > 0)
              sink(fo.unitBytes === 2 ? M.HEAPU16.slice(out / 2, out / 2 + made) : M.HEAPU8.slice(out, out + made));
            if (r === 0) return;
            if (r !== 1) throw new Error(STATUS[r] || "status " + r);
          }
        } finally { M._free(inPtr); }
      },
      // Characters lost so far: {count, at, char}.  The offset is 64 bits,
      // read through its low word (little-endian): texts here stay below 4 G units.
      lost() {
        const count = M._koriva_lost(s, work + 8, work + 12);
        const u = M.HEAPU32;
        return { count, at: u[(work >> 2) + 2], char: count ? M.HEAPU32[(work >> 2) + 3] : 0 };
      },
      close() { M._koriva_close(s); M._free(work); M._free(out); },
    };
  }

  // Converts the units of `from` into the units of `to`; with `report`, the
  // losses too: {units, lost}.
  function convertUnits(units, from, to, values, report) {
    const st = Stream(from, to, values);
    try {
      const pieces = [];
      st.convert(units, true, (p) => pieces.push(p));
      const all = pieces.length === 1 ? pieces[0] : join(pieces, format(to).unitBytes === 2 ? Uint16Array : Uint8Array);
      return report ? { units: all, lost: st.lost() } : all;
    } finally { st.close(); }
  }
  function join(pieces, Type) {
    const all = new Type(pieces.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of pieces) { all.set(p, at); at += p.length; }
    return all;
  }

  function convert(text, from, to, values) { return decode(convertUnits(encode(text, from), from, to, values), to); }
  // The same with the losses: {text, lost: {count, at, char}}.
  function convertReporting(text, from, to, values) {
    const r = convertUnits(encode(text, from), from, to, values, true);
    return { text: decode(r.units, to), lost: r.lost };
  }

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

  // -1, 0 or 1 in Malayalam collation order (-2: a format that cannot be compared).
  function compare(a, formatA, b, formatB) {
    return withText(a, formatA, (pa) => withText(b, formatB, (pb) =>
      withCString(formatA, (fa) => withCString(formatB, (fb) => M._koriva_compare(pa, fa, pb, fb)))));
  }

  // The sort key of a text: bytes whose order is the collation order.
  function sortKey(text, name) {
    return withText(text, name, (pt) => withCString(name, (pf) => {
      const n = M._koriva_sort_key(pt, pf, 0, 0);
      const k = M._malloc(n || 1);
      try {
        M._koriva_sort_key(pt, pf, k, n);
        return M.HEAPU8.slice(k, k + n);
      } finally { M._free(k); }
    }));
  }
  function compareKeys(a, b) {
    const n = Math.min(a.length, b.length);
    for (let i = 0; i < n; ++i) if (a[i] !== b[i]) return a[i] - b[i];
    return a.length - b.length;
  }

  // The lines in Malayalam order (stable), by their sort keys.
  function sortLines(lines, name) {
    return lines.map((line, i) => ({ line, i, key: sortKey(line, name) }))
      .sort((x, y) => compareKeys(x.key, y.key) || x.i - y.i).map((e) => e.line);
  }

  return {
    formats, options, format, encode, decode, Stream, convertUnits, convert, convertReporting, brailleCells,
    compare, sortKey, sortLines,
    version: cString(M._koriva_version()),
  };
}
