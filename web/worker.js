// The file conversion worker: reads the file in pieces from its stream,
// converts them and posts progress, then the whole result as a Blob.
// Files hold what the koriva tool reads and writes: UTF-8 for the UTF-16
// formats, the bytes themselves for the others.
"use strict";

const ready = createKoriva().then(KorivaEngine);

onmessage = async (e) => {
  const { file, from, to, options } = e.data;
  try {
    const K = await ready;
    const wide = (name) => K.format(name).unitBytes === 2;
    const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
    const encoder = new TextEncoder();
    const pieces = [];
    let held = null;  // input units not yet converted: the text after the last line feed
    let done = 0;

    // Converts `units` (a Uint8Array or Uint16Array of `from`) and keeps the result.
    const convert = (units) => {
      if (units.length === 0) return;
      const out = K.convertUnits(units, from, to, options);
      pieces.push(wide(to) ? encoder.encode(K.decode(out, to)) : out);
    };
    // Converts what ends with the last line feed of held + units; holds the rest.
    const take = (units, last) => {
      const all = held && held.length ? concat(held, units) : units;
      let cut = all.length;
      if (!last) { cut = all.lastIndexOf(10) + 1; }
      convert(all.subarray(0, cut));
      held = all.slice(cut);
    };

    const reader = file.stream().getReader();
    for (;;) {
      const { value, done: end } = await reader.read();
      if (end) break;
      done += value.length;
      take(wide(from) ? K.encode(decoder.decode(value, { stream: true }), from) : value, false);
      postMessage({ progress: file.size ? done / file.size : 1 });
    }
    take(wide(from) ? K.encode(decoder.decode(), from) : new Uint8Array(0), true);
    postMessage({ result: new Blob(pieces, { type: "application/octet-stream" }) });
  } catch (err) {
    postMessage({ error: String(err && err.message || err) });
  }
};

function concat(a, b) {
  const c = new a.constructor(a.length + b.length);
  c.set(a);
  c.set(b, a.length);
  return c;
}
