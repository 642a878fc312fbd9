// The page: the live conversion into every output format, the options, the
// file conversion in a worker, sorting and comparing.  Element ids and the
// data-format attributes are the page's stable interface for scripts and
// tests (textarea#input, select#from, [data-format=NAME]).
"use strict";

(async function main() {
  const $ = (id) => document.getElementById(id);
  const K = KorivaEngine(await createKoriva());
  $("version").textContent = K.version;

  const readable = K.formats.filter((f) => f.readable);
  const writable = K.formats.filter((f) => f.writable);
  const comparable = K.formats.filter((f) => f.comparable);
  const LATIN1_NOTE = "bytes shown as Latin-1 characters";

  function fillSelect(select, list, selected) {
    for (const f of list) {
      const o = document.createElement("option");
      o.value = f.name;
      o.textContent = f.name + " – " + f.description;
      select.append(o);
    }
    select.value = selected;
  }

  // ---- Options, built from the library's list ----------------------------
  const optionValues = {};
  function optionLabel(o) { return o.description + " (" + o.key + ")"; }
  for (const o of K.options) {
    optionValues[o.key] = o.defaultValue;
    const div = document.createElement("div");
    div.className = "option";
    const id = "option-" + o.key;
    const label = document.createElement("label");
    label.htmlFor = id;
    label.textContent = optionLabel(o);
    const yesNo = o.values.length === 2 && o.values[0] === "FALSE" && o.values[1] === "TRUE";
    let control;
    if (yesNo) {
      control = document.createElement("input");
      control.type = "checkbox";
      control.addEventListener("change", () => { optionValues[o.key] = control.checked ? "TRUE" : "FALSE"; scheduleUpdate(); });
      div.append(control, label);
    } else {
      control = document.createElement("select");
      for (const v of o.values) {
        const opt = document.createElement("option");
        opt.value = opt.textContent = v;
        control.append(opt);
      }
      control.addEventListener("change", () => { optionValues[o.key] = control.value; scheduleUpdate(); });
      div.append(label, control);
    }
    control.id = id;
    control.dataset.option = o.key;
    $("options").append(div);
  }

  // ---- Outputs ------------------------------------------------------------
  const from = $("from"), input = $("input");
  fillSelect(from, readable, "UNICODE");
  const outputs = [];  // {name, el: its output element, cells: the Braille cells element (BRAILLE)}
  function outputClass(f) { return f.textForm === "bytes" ? "bytes" : f.name === "BRAILLE" ? "ascii" : ""; }
  function addCard(name, description, cls, swappable) {
    const card = document.createElement("section");
    card.className = "card";
    const h = document.createElement("h2");
    h.id = "label-" + name;
    h.textContent = name;
    const tools = document.createElement("div");
    tools.className = "tools";
    const out = document.createElement("output");
    out.dataset.format = name;
    out.id = "out-" + name;
    out.setAttribute("aria-labelledby", h.id);
    out.setAttribute("aria-live", "polite");
    if (cls) out.className = cls;
    const copy = document.createElement("button");
    copy.type = "button";
    copy.textContent = "Copy";
    copy.setAttribute("aria-label", "Copy " + name);
    copy.dataset.copy = out.id;
    tools.append(copy);
    if (swappable) {
      const swap = document.createElement("button");
      swap.type = "button";
      swap.textContent = "Swap";
      swap.setAttribute("aria-label", "Swap: make the " + name + " output the input");
      swap.dataset.swap = name;
      swap.addEventListener("click", () => {
        input.value = out.textContent;
        from.value = name;
        scheduleUpdate();
        input.focus();
      });
      tools.append(swap);
    }
    const desc = document.createElement("p");
    desc.className = "desc";
    desc.textContent = description;
    const lost = document.createElement("p");
    lost.className = "lost";
    lost.id = "lost-" + name;
    out.setAttribute("aria-describedby", lost.id);
    const head = document.createElement("div");
    head.className = "head";
    head.append(h, tools);
    card.append(head, desc, out, lost);
    $("outputs").append(card);
    return out;
  }
  for (const f of writable) {
    const note = f.textForm === "bytes" ? "; " + LATIN1_NOTE : "";
    const el = addCard(f.name, f.description + note, outputClass(f), f.readable);
    outputs.push({ name: f.name, el, cells: null });
    if (f.name === "BRAILLE")
      outputs[outputs.length - 1].cells = addCard("BRAILLE-CELLS", "the same Braille as Unicode Braille cells", "cells", false);
  }

  function inputNote() {
    const f = K.format(from.value);
    let note = f.textForm === "bytes" ? "Type or paste the " + LATIN1_NOTE + "." : f.description + ".";
    if (f.textForm === "bytes") {
      let above = 0;
      for (let i = 0; i < input.value.length; ++i) if (input.value.charCodeAt(i) > 0xFF) ++above;
      if (above) note += " " + above + (above === 1 ? " character is" : " characters are") + " above U+00FF, no byte: read as \"?\".";
    }
    $("input-note").textContent = note;
  }

  function hex(c) { return "U+" + c.toString(16).toUpperCase().padStart(4, "0"); }
  function describeLoss(lost) {
    if (!lost.count) return "";
    const what = lost.count === 1 ? "1 character" : lost.count + " characters";
    return what + " not carried by this format; the first: " + hex(lost.char) + " at unit " + lost.at + ".";
  }

  function update() {
    inputNote();
    const text = input.value, name = from.value;
    for (const o of outputs) {
      let result, lost;
      try {
        const r = K.convertReporting(text, name, o.name, optionValues);
        result = r.text;
        lost = describeLoss(r.lost);
      } catch (e) { result = ""; lost = "Not converted: " + e.message + "."; }
      o.el.textContent = result;
      o.el.removeAttribute("aria-busy");
      $("lost-" + o.name).textContent = lost;
      if (o.cells) {
        o.cells.textContent = K.brailleCells(result);
        o.cells.removeAttribute("aria-busy");
      }
    }
  }
  // Long texts wait for a pause in typing; the File tab is for whole files.
  const LIVE_UNITS = 200000;
  let waiting = 0;
  function scheduleUpdate() {
    clearTimeout(waiting);
    if (input.value.length <= LIVE_UNITS) { update(); return; }
    for (const el of document.querySelectorAll("[data-format]")) el.setAttribute("aria-busy", "true");
    waiting = setTimeout(update, 400);
  }
  input.addEventListener("input", scheduleUpdate);
  from.addEventListener("change", scheduleUpdate);

  // ---- Copy buttons ---------------------------------------------------------
  document.addEventListener("click", async (e) => {
    const b = e.target.closest("button[data-copy]");
    if (!b) return;
    const text = $(b.dataset.copy).textContent;
    const old = b.textContent;
    try {
      await navigator.clipboard.writeText(text);
      b.textContent = "Copied";
    } catch (err) { b.textContent = "Not copied"; }
    $("announce").textContent = b.textContent + ": " + (b.getAttribute("aria-label") || old).replace(/^Copy /, "");
    setTimeout(() => { b.textContent = old; }, 1200);
  });

  // ---- Tabs -----------------------------------------------------------------
  const tabs = [...document.querySelectorAll('[role="tab"]')];
  function selectTab(tab) {
    for (const t of tabs) {
      const on = t === tab;
      t.setAttribute("aria-selected", on ? "true" : "false");
      t.tabIndex = on ? 0 : -1;
      $(t.getAttribute("aria-controls")).hidden = !on;
    }
  }
  for (const t of tabs) {
    t.addEventListener("click", () => selectTab(t));
    t.addEventListener("keydown", (e) => {
      const i = tabs.indexOf(t);
      const next = { ArrowRight: i + 1, ArrowLeft: i - 1, Home: 0, End: tabs.length - 1 }[e.key];
      if (next === undefined) return;
      e.preventDefault();
      const n = tabs[(next + tabs.length) % tabs.length];
      selectTab(n);
      n.focus();
    });
  }

  // ---- File conversion in a worker ----------------------------------------
  fillSelect($("file-from"), readable, "UNICODE");
  fillSelect($("file-to"), writable, "UTF-8");
  const workerUrl = URL.createObjectURL(new Blob(
    [$("koriva-module").textContent, $("koriva-engine").textContent, $("koriva-worker").textContent],
    { type: "text/javascript" }));
  let worker = null, downloadUrl = null;
  function fileStatus(s) { $("file-status").textContent = s; }
  function stopWorker() {
    if (worker) worker.terminate();
    worker = null;
    $("file-convert").disabled = false;
    $("file-cancel").disabled = true;
  }
  $("file-convert").addEventListener("click", () => {
    const file = $("file").files[0];
    if (!file) { fileStatus("Choose a file first."); return; }
    stopWorker();
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    $("file-download").hidden = true;
    $("file-progress").value = 0;
    $("file-convert").disabled = true;
    $("file-cancel").disabled = false;
    const fromName = $("file-from").value, toName = $("file-to").value;
    fileStatus("Converting " + file.name + " from " + fromName + " to " + toName + "…");
    worker = new Worker(workerUrl);
    worker.onmessage = (e) => {
      const m = e.data;
      if (m.progress !== undefined) $("file-progress").value = m.progress;
      if (m.error) { fileStatus("Failed: " + m.error); stopWorker(); }
      if (m.result) {
        downloadUrl = URL.createObjectURL(m.result);
        const a = $("file-download");
        const base = file.name.replace(/\.[^.]*$/, "");
        a.href = downloadUrl;
        a.download = base + "." + toName.toLowerCase() + ".txt";
        a.textContent = "Download " + a.download + " (" + m.result.size + " bytes)";
        a.hidden = false;
        $("file-progress").value = 1;
        const loss = m.lost.count ? " " + describeLoss(m.lost) : "";
        fileStatus("Done: " + file.size + " bytes in, " + m.result.size + " bytes out." + loss);
        stopWorker();
      }
    };
    worker.onerror = (e) => { fileStatus("Failed: " + e.message); stopWorker(); };
    worker.postMessage({ file, from: fromName, to: toName, options: { ...optionValues } });
  });
  $("file-cancel").addEventListener("click", () => { stopWorker(); fileStatus("Cancelled."); });

  // ---- Sort and compare -----------------------------------------------------
  fillSelect($("sort-format"), comparable, "UNICODE");
  $("sort-run").addEventListener("click", () => {
    const lines = $("sort-input").value.split("\n");
    if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
    $("sort-output").textContent = K.sortLines(lines, $("sort-format").value).join("\n");
  });
  fillSelect($("compare-a-format"), comparable, "UNICODE");
  fillSelect($("compare-b-format"), comparable, "UNICODE");
  function compareTexts() {
    const a = $("compare-a").value, b = $("compare-b").value;
    const r = K.compare(a, $("compare-a-format").value, b, $("compare-b-format").value);
    $("compare-result").dataset.result = String(r);
    $("compare-result").textContent =
      r < 0 ? "The first text sorts before the second." : r > 0 ? "The first text sorts after the second." : "The two texts sort as equal.";
  }
  for (const id of ["compare-a", "compare-b", "compare-a-format", "compare-b-format"])
    $(id).addEventListener(id.endsWith("format") ? "change" : "input", compareTexts);

  update();
  compareTexts();
  window.koriva = K;  // for scripts: formats, options, convert(text, from, to, options), ...
  document.documentElement.dataset.ready = "true";
})().catch((e) => {
  document.body.insertAdjacentHTML("afterbegin", '<p role="alert"></p>');
  document.body.firstChild.textContent = "The converter failed to start: " + e.message;
});
