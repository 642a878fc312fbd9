// Browser tests of build-web/index.html in headless Chromium: every output
// of the page against the native koriva tool for the same text, the
// options, swapping, the file conversion of a 20 MB file in the worker,
// sorting and comparing, keyboard use, and that the page makes no request
// but for itself.  Screenshots at desktop and phone width are written beside
// the page.
//
//   node tests/web/page_test.mjs PAGE.html KORIVA [CHROMIUM]
// TVR_CORPUS names the corpus (build-data/corpus.txt by default); CHROMIUM
// or the environment's CHROMIUM the browser (chromium on PATH by default).
import { spawnSync } from "node:child_process";
import { closeSync, existsSync, mkdirSync, openSync, readFileSync, statSync, writeFileSync, writeSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [pagePath, koriva, chromiumArg] = process.argv.slice(2);
if (!pagePath || !koriva) {
  console.error("usage: node page_test.mjs PAGE.html KORIVA [CHROMIUM]");
  process.exit(2);
}
const outDir = dirname(resolve(pagePath));
const corpusPath = process.env.TVR_CORPUS || "build-data/corpus.txt";
if (!existsSync(corpusPath)) fail(`no corpus at ${corpusPath}: run tools/make_corpus.py or set TVR_CORPUS`);
const browserPath = chromiumArg || process.env.CHROMIUM || which("chromium");
if (!browserPath) fail("chromium not found on PATH (Debian package chromium): scripts/web.sh deps installs it");

let failures = 0, checks = 0;
function check(name, ok, detail) {
  ++checks;
  if (ok) return;
  ++failures;
  console.log(`FAIL ${name}${detail ? "\n     " + detail : ""}`);
}
function fail(message) { console.error("page_test: " + message); process.exit(1); }
function which(cmd) {
  for (const d of (process.env.PATH || "").split(":")) if (d && existsSync(join(d, cmd))) return join(d, cmd);
  return null;
}
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) ++i;
  return `at ${i}: page ${JSON.stringify(a.slice(i, i + 24))} / tool ${JSON.stringify(b.slice(i, i + 24))}`;
}

// ---- The native tool ---------------------------------------------------------
function native(from, to, input, sets = []) {
  const args = ["convert", "--from", from, "--to", to, ...sets.flatMap(([k, v]) => ["--set", `${k}=${v}`])];
  const r = spawnSync(koriva, args, { input, maxBuffer: 1 << 30 });
  if (r.status !== 0) fail(`${koriva} ${args.join(" ")}: status ${r.status}: ${r.stderr}`);
  return r.stdout;
}

// How the page shows the tool's bytes of a format (the engine's rule).
let formatInfo = null;  // name -> {unitBytes, textForm}
function asPageText(name, bytes) {
  const f = formatInfo[name];
  return f.unitBytes === 1 && f.textForm === "bytes" ? bytes.toString("latin1") : bytes.toString("utf8");
}
function asToolBytes(name, text) {
  const f = formatInfo[name];
  return Buffer.from(text, f.unitBytes === 1 && f.textForm === "bytes" ? "latin1" : "utf8");
}

// A few dozen corpus lines spread over the corpus.
const corpusLines = readFileSync(corpusPath, "utf8").split("\n").filter((l) => l.length > 0);
const sample = [];
for (let i = 0; i < 36; ++i) sample.push(corpusLines[Math.floor((i * corpusLines.length) / 36)]);
const sampleText = sample.join("\n");

// ---- The browser ---------------------------------------------------------------
const browser = await chromium.launch({
  executablePath: browserPath,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});
const pageUrl = pathToFileURL(resolve(pagePath)).href;
const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
const requests = [];
// Every request is intercepted: only the page itself may load.  Requests
// that the route does not see (a worker's) are recorded as they start.  The
// worker and the download are blob: URLs that the page makes itself and that
// never reach a network: they are allowed at the end.
await context.route("**/*", (route) => {
  const url = route.request().url();
  requests.push(url);
  return url === pageUrl ? route.continue() : route.abort();
});
context.on("request", (r) => { if (!requests.includes(r.url())) requests.push(r.url()); });
const page = await context.newPage();
const errors = [];
page.on("pageerror", (e) => errors.push(e.message));
page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
await page.goto(pageUrl);
await page.waitForSelector("html[data-ready=true]", { timeout: 30000 });

// The library's format list, as the page's engine read it.
const engineFormats = await page.evaluate(() => window.koriva.formats);
formatInfo = Object.fromEntries(engineFormats.map((f) => [f.name, f]));
const inputFormats = await page.$$eval("#from option", (os) => os.map((o) => o.value));
const outputFormats = await page.$$eval("[data-format]", (os) => os.map((o) => o.dataset.format));
check("default input format is UNICODE", (await page.inputValue("#from")) === "UNICODE");
check("every readable format is an input choice",
  JSON.stringify(inputFormats) === JSON.stringify(engineFormats.filter((f) => f.readable).map((f) => f.name)));
check("every writable format is an output, and the Braille cells",
  JSON.stringify(outputFormats.filter((n) => n !== "BRAILLE-CELLS")) ===
    JSON.stringify(engineFormats.filter((f) => f.writable).map((f) => f.name)) && outputFormats.includes("BRAILLE-CELLS"));

async function outputsOf() {
  return page.$$eval("[data-format]", (os) => Object.fromEntries(os.map((o) => [o.dataset.format, o.textContent])));
}
async function setInput(format, text) {
  await page.selectOption("#from", format);
  await page.fill("#input", text);
}

// The text of `format` for the sample: the tool's own output from Unicode,
// and for the keyboards (input only) the MALTRANS keys of the sample.
function sampleIn(format) {
  const unicode = Buffer.from(sampleText, "utf8");
  return formatInfo[format].writable ? native("UNICODE", format, unicode) : native("UNICODE", "MALTRANS", unicode);
}

function checkOutputs(what, from, bytes, outputs, sets = []) {
  for (const to of outputFormats) {
    if (to === "BRAILLE-CELLS") continue;
    const expected = asPageText(to, native(from, to, bytes, sets));
    check(`${what}: ${from} -> ${to}`, outputs[to] === expected, firstDifference(outputs[to], expected));
  }
}

// ---- Every input format, every output -----------------------------------------
for (const from of inputFormats) {
  const bytes = sampleIn(from);
  await setInput(from, asPageText(from, bytes));
  check(`${from}: the textarea holds the text`, asToolBytes(from, await page.inputValue("#input")).equals(bytes));
  checkOutputs(`${sample.length} corpus lines`, from, bytes, await outputsOf());
}

// ---- The Braille cells: one cell per Braille ASCII byte ----------------------
{
  await setInput("UNICODE", sampleText);
  const o = await outputsOf();
  const ascii = o.BRAILLE, cells = o["BRAILLE-CELLS"];
  check("BRAILLE-CELLS has one unit per Braille ASCII byte", ascii.length === cells.length, `${ascii.length} / ${cells.length}`);
  const cellOf = new Map();
  let consistent = true;
  for (let i = 0; i < Math.min(ascii.length, cells.length); ++i) {
    const a = ascii.charCodeAt(i), c = cells.charCodeAt(i);
    const isCell = a >= 0x20 && a <= 0x5f;
    if (isCell ? c < 0x2800 || c > 0x283f : c !== a) consistent = false;
    if (cellOf.has(a) && cellOf.get(a) !== c) consistent = false;
    cellOf.set(a, c);
  }
  check("BRAILLE-CELLS: each Braille ASCII byte always the same cell, line feeds kept", consistent);
  // Cells every Braille ASCII table agrees on: space, a (dot 1), the number sign (dots 3456).
  await setInput("UNICODE", "൧ ക");
  const d = await outputsOf();
  const expected = [...d.BRAILLE].map((ch) => ({ " ": "\u2800", "#": "\u283c", A: "\u2801", K: "\u2805" })[ch] || "?").join("");
  check("BRAILLE-CELLS of the number sign, a digit, space and ka", d["BRAILLE-CELLS"] === expected,
    `${d.BRAILLE} -> ${d["BRAILLE-CELLS"]}`);
}

// ---- Options: every control, each value, against the tool's --set ------------
const options = await page.$$eval("[data-option]", (cs) => cs.map((c) => ({
  key: c.dataset.option, kind: c.type === "checkbox" ? "checkbox" : "select",
  values: c.type === "checkbox" ? ["FALSE", "TRUE"] : [...c.options].map((o) => o.value),
})));
check("the options are the library's", JSON.stringify(options.map((o) => o.key)) ===
  JSON.stringify((await page.evaluate(() => window.koriva.options)).map((o) => o.key)));
for (const k of ["TVR_KEY_NEMETH", "TVR_KEY_SUBSCRIPT", "TVR_KEY_SUPERSCRIPT", "TVR_KEY_LANGUAGE"])
  check(`a control for ${k}`, options.some((o) => o.key === k));
async function setOption(o, value) {
  if (o.kind === "checkbox") await page.setChecked(`[data-option="${o.key}"]`, value === "TRUE");
  else await page.selectOption(`[data-option="${o.key}"]`, value);
}
const brailleDefault = {};
for (const from of ["UNICODE", "INSCRIPT"]) {
  const bytes = sampleIn(from);
  await setInput(from, asPageText(from, bytes));
  brailleDefault[from] = (await outputsOf()).BRAILLE;
  for (const o of options) {
    for (const value of o.values.slice(1)) {
      await setOption(o, value);
      checkOutputs(`${o.key}=${value}`, from, bytes, await outputsOf(), [[o.key, value]]);
    }
    await setOption(o, o.values[0]);
  }
}
{
  const digits = "kEraLaM 12";  // MALTRANS: a word and Malayalam digits
  await setInput("MALTRANS", digits);
  const plain = (await outputsOf()).BRAILLE;
  for (const key of ["TVR_KEY_NEMETH", "TVR_KEY_SUBSCRIPT", "TVR_KEY_SUPERSCRIPT"]) {
    const o = options.find((x) => x.key === key);
    await setOption(o, "TRUE");
    const changed = (await outputsOf()).BRAILLE;
    check(`${key} changes the Braille of "${digits}"`, changed !== plain, changed);
    await setOption(o, "FALSE");
  }
  check("options back at their defaults give the plain Braille again", (await outputsOf()).BRAILLE === plain);
}

// ---- Typing, swapping ------------------------------------------------------------
{
  await setInput("MALTRANS", "");
  await page.focus("#input");
  await page.keyboard.type("malayALaM");
  check("typed MALTRANS shows in Unicode", (await outputsOf()).UNICODE === "മലയാളം");
  await setInput("UNICODE", sampleText);
  const before = await outputsOf();
  await page.click('button[data-swap="ISO15919"]');
  check("swap: the output's format is the input's", (await page.inputValue("#from")) === "ISO15919");
  check("swap: the output is the input", (await page.inputValue("#input")) === before.ISO15919);
  const after = await outputsOf();
  const expected = asPageText("UNICODE", native("ISO15919", "UNICODE", Buffer.from(before.ISO15919, "utf8")));
  check("swap: the Unicode output is the tool's reading of the ISO 15919", after.UNICODE === expected,
    firstDifference(after.UNICODE, expected));
}

// ---- Losses and copying --------------------------------------------------------
{
  await setInput("UNICODE", "ക€");  // the euro sign has no ANSI byte: "?"
  const lost = await page.$$eval(".lost", (ps) => Object.fromEntries(ps.map((p) => [p.id.slice(5), p.textContent])));
  check("a character that ANSI cannot carry is reported", /^1 character .*U\+20AC at unit 1\.$/.test(lost.ANSI), lost.ANSI);
  check("nothing is reported lost in UNICODE", lost.UNICODE === "", lost.UNICODE);
  await setInput("UNICODE", sampleText);
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.click('button[data-copy="out-MALTRANS"]');
  await page.waitForFunction(() => document.querySelector('button[data-copy="out-MALTRANS"]').textContent !== "Copy");
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  check("the copy button copies its output", copied === (await outputsOf()).MALTRANS, copied);
}

// ---- Keyboard and screen reader structure -------------------------------------
{
  const unlabelled = await page.$$eval("textarea, select, input", (els) =>
    els.filter((e) => e.labels.length === 0 && !e.getAttribute("aria-label")).map((e) => e.id || e.outerHTML.slice(0, 60)));
  check("every control has a label", unlabelled.length === 0, unlabelled.join(", "));
  const silent = await page.$$eval("[data-format]", (os) => os.filter((o) => o.getAttribute("aria-live") !== "polite").length);
  check("every output is a live region", silent === 0);
  // Focus order: input format, text, the options, then the outputs' buttons.
  await page.focus("#from");
  const order = [];
  for (let i = 0; i < 3 + options.length; ++i) {
    await page.keyboard.press("Tab");
    order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.dataset.copy || ""));
  }
  const expectedOrder = ["input", ...options.map((o) => "option-" + o.key), "out-" + outputFormats[0]];
  check("Tab goes from the input format to the text, the options, the first output's copy button",
    JSON.stringify(order.slice(0, expectedOrder.length)) === JSON.stringify(expectedOrder), order.join(" "));
  await page.focus("#tab-convert");
  await page.keyboard.press("ArrowRight");
  check("arrow keys move between the tabs", await page.evaluate(() =>
    document.activeElement.id === "tab-file" && !document.getElementById("panel-file").hidden));
  await page.click("#tab-convert");
}

// ---- Sorting and comparing --------------------------------------------------------
{
  // The collation code sorts in Malayalam order by its UTF-16 units.
  const words = [];
  for (const line of sample.slice(0, 8)) words.push(...line.split(" ").slice(0, 4));
  const collcode = (w) => native("UNICODE", "COLLCODE", Buffer.from(w, "utf8")).toString("utf8");
  const keyed = words.map((w, i) => ({ w, i, k: collcode(w) }));
  const utf16Less = (a, b) => (a < b ? -1 : a > b ? 1 : 0);  // JS strings compare by UTF-16 units
  const expected = keyed.sort((a, b) => utf16Less(a.k, b.k) || a.i - b.i).map((e) => e.w).join("\n");
  await page.click("#tab-sort");
  await page.fill("#sort-input", words.join("\n"));
  await page.click("#sort-run");
  const sorted = await page.textContent("#sort-output");
  check("sort: corpus words in collation code order", sorted === expected, firstDifference(sorted, expected));

  await page.click("#tab-compare");
  const pairs = [  // a, its format, b, its format, result
    ["ka", "MALTRANS", "kha", "MALTRANS", -1],
    ["kha", "MALTRANS", "ka", "MALTRANS", 1],
    ["ka", "MALTRANS", "ക", "UNICODE", 0],
    ["കേരളം", "UNICODE", "kEraLaM", "MALTRANS", 0],
  ];
  for (const [a, fa, b, fb, r] of pairs) {
    await page.selectOption("#compare-a-format", fa);
    await page.selectOption("#compare-b-format", fb);
    await page.fill("#compare-a", a);
    await page.fill("#compare-b", b);
    const got = await page.getAttribute("#compare-result", "data-result");
    check(`compare ${a} (${fa}) with ${b} (${fb})`, got === String(r), `got ${got}`);
  }
  await page.click("#tab-convert");
}

// ---- Screenshots ----------------------------------------------------------------
await setInput("UNICODE", sample.slice(0, 3).join("\n"));
await page.screenshot({ path: join(outDir, "screenshot-desktop.png") });
await page.setViewportSize({ width: 390, height: 844 });
for (const tab of ["#tab-file", "#tab-sort", "#tab-compare", "#tab-convert"]) {
  await page.click(tab);
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  check(`phone width, ${tab.slice(5)} tab: nothing wider than the screen`, width <= 390, String(width));
}
await page.screenshot({ path: join(outDir, "screenshot-phone.png") });
await page.setViewportSize({ width: 1280, height: 900 });

// ---- A 20 MB file through the worker -----------------------------------------------
{
  const bigPath = join(outDir, "test-20mb.txt");
  const corpus = readFileSync(corpusPath);
  if (!existsSync(bigPath) || statSync(bigPath).size < 20e6) {
    mkdirSync(outDir, { recursive: true });
    const fd = openSync(bigPath, "w");
    // Whole copies of the corpus, then its lines up to 20 MB.
    for (let n = 0; n < 20e6;) {
      const piece = n + corpus.length <= 20e6 ? corpus : corpus.subarray(0, corpus.lastIndexOf(10, 20e6 - n) + 1);
      writeSync(fd, piece);
      n += piece.length || 20e6;
    }
    closeSync(fd);
  }
  const ansiPath = join(outDir, "test-sample.ansi");
  writeFileSync(ansiPath, sampleIn("ANSI"));
  const unicodePath = join(outDir, "test-sample.txt");
  writeFileSync(unicodePath, sampleText + "\n൧൨൩ ൪൫\n");  // digits, which Nemeth writes otherwise
  const files = [  // from, to, file, options: the 20 MB file, bytes in with UTF-8 out, an option
    ["UNICODE", "ANSI", bigPath, []],
    ["ANSI", "ISO15919", ansiPath, []],
    ["UNICODE", "BRAILLE", unicodePath, [["TVR_KEY_NEMETH", "TRUE"]]],
  ];
  for (const [from, to, path, sets] of files) {
    const input = readFileSync(path);
    await page.click("#tab-convert");
    for (const o of options) await setOption(o, (sets.find(([k]) => k === o.key) || [, o.values[0]])[1]);
    await page.click("#tab-file");
    await page.selectOption("#file-from", from);
    await page.selectOption("#file-to", to);
    await page.setInputFiles("#file", path);
    await page.click("#file-convert");
    // The page answers while the worker converts.
    const responsive = await page.evaluate(() => new Promise((r) => setTimeout(() => r(true), 10)));
    check("the page answers during a file conversion", responsive);
    await page.waitForSelector("#file-download:not([hidden])", { timeout: 300000 });
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#file-download")]);
    const savedPath = `${path}.${to.toLowerCase()}`;
    await download.saveAs(savedPath);
    const got = readFileSync(savedPath), expected = native(from, to, input, sets);
    check(`file of ${input.length} bytes ${from} -> ${to} ${sets.join(" ")} equals the tool's output`, got.equals(expected),
      `${got.length} / ${expected.length} bytes`);
    if (sets.length) check(`the file's options matter: ${sets.join(" ")}`, !got.equals(native(from, to, input)));
    check("the progress bar is full", (await page.getAttribute("#file-progress", "value")) === "1");
  }
}

// ---- Nothing but the page ------------------------------------------------------------
check("the page's own load went through the interception", requests.includes(pageUrl), requests.join(", "));
const foreign = requests.filter((u) => u !== pageUrl && !u.startsWith("blob:"));
check("no request but for the page itself", foreign.length === 0, foreign.join(", "));
check("no errors in the page", errors.length === 0, errors.join(" | "));

await browser.close();
console.log(`${checks - failures} of ${checks} checks passed${failures ? `, ${failures} FAILED` : ""}`);
process.exit(failures ? 1 : 0);
