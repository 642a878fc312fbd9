// Writes the self-contained page: web/index.html with the style, the font,
// the WebAssembly module (koriva.js, wasm embedded), the engine, the worker
// and the page script put in its place.
//
//   node web/bundle.mjs MODULE.js FONT.otf FONT_NOTICE.txt OUT.html
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [modulePath, fontPath, noticePath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error("usage: node web/bundle.mjs MODULE.js FONT.otf FONT_NOTICE.txt OUT.html");
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const read = (p) => readFileSync(p, "utf8");
// Inside <script> and <style> nothing may close the element early.
const script = (s) => s.replace(/<\/(script)/gi, "<\\/$1");
const escapeHtml = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const parts = {
  STYLE: read(join(here, "page.css")),
  FONT_BASE64: readFileSync(fontPath).toString("base64"),
  FONT_NOTICE: escapeHtml(read(noticePath)),
  MODULE: script(read(modulePath)),
  ENGINE: script(read(join(here, "engine.js"))),
  WORKER: script(read(join(here, "worker.js"))),
  PAGE: script(read(join(here, "page.js"))),
};
const page = read(join(here, "index.html")).replace(/\{\{([A-Z_0-9]+)\}\}/g, (m, key) => {
  if (!(key in parts)) throw new Error("no part " + key);
  return parts[key];
});
writeFileSync(outPath, page);
console.log(`${outPath}: ${page.length} characters`);
