// The file conversion worker: one stream of the library over the whole
// file, fed the pieces of the file's own stream as they are read; posts the
// progress, then the result as a Blob of the output's pieces.  Files hold
// what the koriva tool reads and writes: UTF-8 for the UTF-16 formats, the
// bytes themselves for the others.
"use strict";

const ready = createKoriva().then(KorivaEngine);

onmessage = async (e) => {
  const { file, from, to, options } = e.data;
  let stream = null;
  try {
    const K = await ready;
    const wideIn = K.format(from).unitBytes === 2, wideOut = K.format(to).unitBytes === 2;
    const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
    const encoder = new TextEncoder();
    const pieces = [];
    let highSurrogate = "";  // a pair cut between two output pieces waits for its second half
    const sink = (units) => {
      if (!wideOut) { pieces.push(units); return; }
      let text = highSurrogate + K.decode(units, to);
      const lastUnit = text.charCodeAt(text.length - 1);
      highSurrogate = lastUnit >= 0xD800 && lastUnit <= 0xDBFF ? text.slice(-1) : "";
      if (highSurrogate) text = text.slice(0, -1);
      pieces.push(encoder.encode(text));
    };
    stream = K.Stream(from, to, options);
    const reader = file.stream().getReader();
    let read = 0;
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      read += value.length;
      stream.convert(wideIn ? K.encode(decoder.decode(value, { stream: true }), from) : value, false, sink);
      postMessage({ progress: file.size ? read / file.size : 1 });
    }
    stream.convert(wideIn ? K.encode(decoder.decode(), from) : new Uint8Array(0), true, sink);
    if (highSurrogate) pieces.push(encoder.encode(highSurrogate));
    const lost = stream.lost();
    postMessage({ result: new Blob(pieces, { type: "application/octet-stream" }), lost });
  } catch (err) {
    postMessage({ error: String((err && err.message) || err) });
  } finally {
    if (stream) stream.close();
  }
};
