// The explorer page of zun-host serve: reads the plugins' API description,
// lists functions, types and events, sends requests from a form per function,
// follows the host's live log, delivers events and shows memory counters.
// Plain JavaScript, no library and nothing loaded from elsewhere. Every text
// from the server reaches the page through textContent, never as markup.
"use strict";

const API_PATH = "/_host/api";
const LOG_PATH = "/_host/log";
const OPENAPI_PATH = "/_host/openapi.json";
const EVENTS_PATH = "/_host/events";
const MEMORY_PATH = "/_host/memory";
const MEMORY_REFRESH_MS = 2000;
const LOG_LIMIT = 500;

// "*" in the description: the function answers any method.
const ANY_METHOD = "*";
const ANY_METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE"];
const BODY_TYPES = [
  { label: "JSON", mime: "application/json" },
  { label: "YAML", mime: "application/x-yaml" },
  { label: "MessagePack (encoded from JSON)", mime: "application/x-msgpack" },
];
// Headers a page may not set on a request; the browser sets them itself.
const FORBIDDEN_HEADERS = new Set(["accept-charset", "accept-encoding", "connection",
  "content-length", "cookie", "date", "expect", "host", "keep-alive", "origin", "referer",
  "te", "trailer", "transfer-encoding", "upgrade", "via"]);
const FRAGMENT_ROUTE_TEXT = "A browser never sends the part of a URL after \"#\", so this page cannot send this route's fragment; use the curl line instead.";

// ---------------------------------------------------------------- helpers

function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) {
    if (value === undefined || value === null || value === false) continue;
    if (name === "text") node.textContent = value;
    else if (name === "className") node.className = value;
    else node.setAttribute(name, value === true ? "" : String(value));
  }
  for (const child of children.flat(Infinity)) {
    if (child === undefined || child === null || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

function table(caption, headings, rows) {
  return el("div", { className: "table-wrap" },
    el("table", {},
      caption ? el("caption", { className: "muted", text: caption }) : null,
      el("thead", {}, el("tr", {}, headings.map((h) => el("th", { scope: "col", text: h })))),
      el("tbody", {}, rows.map((cells) => el("tr", {}, cells.map((c) =>
        c instanceof Node ? el("td", {}, c) : el("td", { text: c ?? "" })))))));
}

let nextId = 0;
function uniqueId(stem) {
  nextId += 1;
  return `${stem}-${nextId}`;
}

function text(value) {
  return typeof value === "string" ? value : "";
}

function list(value) {
  return Array.isArray(value) ? value : [];
}

// ------------------------------------------------- reading the description
// GET /_host/api answers a list of plugins, each with its functions, types
// and events; every type comes with its display text ("typeText":
// "vector<Member>", "enum Privacy", "Party", "string"), which the page shows
// as it is.

function describeType(raw) {
  return text(raw && raw.typeText) || "none";
}

function normalizeArgument(raw) {
  return {
    name: text(raw.name),
    description: text(raw.description),
    location: text(raw.location) || "any",
    kind: text(raw.type),
    type: describeType(raw),
    optional: Boolean(raw.optional),
  };
}

function normalizeFunction(raw, plugin) {
  const method = text(raw.method).toUpperCase();
  return {
    plugin,
    name: text(raw.name),
    nameSpace: text(raw.namespace),
    method: method === ANY_METHOD ? "" : method,
    path: text(raw.path) || text(raw.name),
    description: text(raw.description),
    help: text(raw.help),
    tags: list(raw.tags).map(String),
    returns: describeType(raw.returns),
    arguments: list(raw.arguments).map(normalizeArgument),
  };
}

function normalizeType(raw, plugin) {
  const fields = list(raw.fields).map((f) => ({
    name: text(f.name), description: text(f.description), offset: f.offset,
    type: describeType(f), optional: Boolean(f.optional),
  }));
  const enumerators = list(raw.enumerators).map((v) => ({
    name: text(v.name), description: text(v.description), value: v.value,
  }));
  return {
    plugin, name: text(raw.name), size: raw.size,
    description: text(raw.description), tags: list(raw.tags).map(String), fields, enumerators,
  };
}

function normalizeEvent(raw, plugin) {
  return {
    plugin, name: text(raw.name), payload: text(raw.payloadType),
    description: text(raw.description), tags: list(raw.tags).map(String),
  };
}

function normalizePlugins(plugins) {
  return list(plugins).map((raw) => {
    const name = text(raw.name) || text(raw.module) || "plugin";
    return {
      name,
      file: text(raw.module),
      version: text(raw.apiVersion) ? `plugin API ${raw.apiVersion}` : "",
      // By route, so that a resource's functions stand together.
      functions: list(raw.functions).map((f) => normalizeFunction(f, name))
        .sort((a, b) => a.path.localeCompare(b.path) || a.method.localeCompare(b.method)),
      types: list(raw.types).map((t) => normalizeType(t, name)),
      events: list(raw.events).map((e) => normalizeEvent(e, name)),
    };
  });
}

// ------------------------------------------------------------- rendering

function tagsLine(tags) {
  return tags.length ? el("p", {}, "Tags: ", tags.map((t) => [el("span", { className: "tag", text: t }), " "])) : null;
}

// Filtering reads these words off every listed item.
function filterable(node, ...words) {
  node.dataset.filter = words.join(" ").toLowerCase();
  return node;
}

function renderFunction(fn) {
  const body = el("div", { className: "body" },
    fn.description ? el("p", { text: fn.description }) : null,
    fn.help ? el("p", { className: "help muted", text: fn.help }) : null,
    tagsLine(fn.tags),
    el("p", {}, "Returns ", el("code", { text: fn.returns }),
      fn.nameSpace ? ` · namespace ${fn.nameSpace}` : "", ` · plugin ${fn.plugin}`),
    fn.arguments.length
      ? table(`Arguments of ${fn.name}`, ["Name", "Location", "Type", "Optional", "Description"],
        fn.arguments.map((a) => [el("code", { text: a.name }), a.location, el("code", { text: a.type }),
          a.optional ? "optional" : "required", a.description]))
      : el("p", { className: "muted", text: "No arguments." }),
    renderTryForm(fn));
  const item = el("details", { className: "item function", "data-function": fn.name },
    el("summary", {},
      el("span", { className: `method method-${fn.method || "ANY"}`, text: fn.method || "ANY" }),
      el("span", { className: "route", text: fn.path }),
      el("span", { className: "muted", text: fn.name })),
    body);
  return filterable(item, fn.name, fn.path, fn.plugin, fn.method, ...fn.tags);
}

function renderType(type) {
  const members = type.fields.length
    ? table(`Fields of ${type.name}`, ["Name", "Type", "Optional", "Offset", "Description"],
      type.fields.map((f) => [el("code", { text: f.name }), el("code", { text: f.type }),
        f.optional ? "optional" : "required", String(f.offset ?? ""), f.description]))
    : type.enumerators.length
      ? table(`Enumerators of ${type.name}`, ["Name", "Value", "Description"],
        type.enumerators.map((v) => [el("code", { text: v.name }), String(v.value ?? ""), v.description]))
      : el("p", { className: "muted", text: "No members." });
  const kind = type.fields.length ? "record" : type.enumerators.length ? "enumeration" : "type";
  const item = el("details", { className: "item type", "data-type": type.name },
    el("summary", {}, el("code", { text: type.name }), el("span", { className: "muted", text: `${kind} · ${type.plugin}` })),
    el("div", { className: "body" },
      type.description ? el("p", { text: type.description }) : null,
      tagsLine(type.tags),
      type.size !== undefined ? el("p", { className: "muted", text: `Native size: ${type.size} bytes` }) : null,
      members));
  return filterable(item, type.name, type.plugin, ...type.tags);
}

function renderEvents(plugins) {
  const events = plugins.flatMap((p) => p.events);
  if (!events.length) return el("p", { className: "muted", text: "No events." });
  const wrap = table("Events", ["Name", "Payload", "Plugin", "Description"],
    events.map((e) => [el("code", { text: e.name }), el("code", { text: e.payload }), e.plugin, e.description]));
  wrap.querySelectorAll("tbody tr").forEach((row, i) => filterable(row, events[i].name, events[i].plugin, ...events[i].tags));
  return wrap;
}

// One list per plugin, under a heading naming it, so the list reads well alone.
function renderGrouped(container, plugins, pick, render, noun) {
  container.replaceChildren();
  for (const plugin of plugins) {
    const items = pick(plugin);
    container.append(el("h3", { text: `${plugin.name} — ${items.length} ${noun}` }),
      items.length ? el("div", { className: "group" }, items.map(render)) : el("p", { className: "muted", text: `No ${noun}.` }));
  }
}

function renderPlugins(plugins) {
  document.getElementById("plugins").replaceChildren(...plugins.map((p) =>
    el("li", {}, el("strong", { text: p.name }), p.version ? ` ${p.version}` : "",
      p.file ? el("span", { className: "muted" }, " — ", el("code", { title: p.file, text: p.file.split("/").pop() })) : "",
      ` — ${p.functions.length} functions, ${p.types.length} types, ${p.events.length} events — `,
      el("a", { href: `${OPENAPI_PATH}?plugin=${encodeURIComponent(p.name)}`, text: "OpenAPI document" }))));
  renderGrouped(document.getElementById("functions"), plugins, (p) => p.functions, renderFunction, "functions");
  renderGrouped(document.getElementById("types"), plugins, (p) => p.types, renderType, "types");
  document.getElementById("events").replaceChildren(renderEvents(plugins));
  const names = [...new Set(plugins.flatMap((p) => p.events.map((e) => e.name)))];
  document.getElementById("event-names").replaceChildren(...names.map((n) => el("option", { value: n })));
}

function applyFilter() {
  const words = document.getElementById("filter").value.trim().toLowerCase().split(/\s+/).filter(Boolean);
  let shown = 0;
  let total = 0;
  for (const node of document.querySelectorAll("[data-filter]")) {
    const match = words.every((w) => node.dataset.filter.includes(w));
    node.hidden = !match;
    total += 1;
    if (match) shown += 1;
  }
  document.getElementById("filter-count").textContent = words.length ? `${shown} of ${total} shown` : "";
}

// ----------------------------------------------------------- try a function

const LOCATION_GROUPS = [
  { location: "path", legend: "Path parameters" },
  { location: "query", legend: "Query parameters" },
  { location: "any", legend: "Query parameters (any location)" },
  { location: "header", legend: "Headers" },
];

function argumentField(argument, formId) {
  const id = uniqueId(`${formId}-arg`);
  const isBool = argument.kind === "bool";
  const input = isBool
    ? el("select", { id, name: argument.name, "data-location": argument.location },
      el("option", { value: "", text: "(not sent)" }), el("option", { value: "true", text: "true" }),
      el("option", { value: "false", text: "false" }))
    : el("input", { id, name: argument.name, "data-location": argument.location, autocomplete: "off",
      spellcheck: "false" });
  const hintId = `${id}-hint`;
  input.setAttribute("aria-describedby", hintId);
  const hint = [argument.type, argument.optional ? "optional" : "required", argument.description]
    .filter(Boolean).join(" · ");
  return el("div", { className: "field" },
    el("label", { for: id, text: argument.location === "header" ? `${argument.name.toLowerCase()} (header)` : argument.name }),
    input, el("span", { id: hintId, className: "hint muted", text: hint }));
}

function renderTryForm(fn) {
  const formId = uniqueId("try");
  const form = el("form", { className: "try", id: formId, "aria-label": `Try ${fn.method} ${fn.path}` });
  form.append(el("h4", { text: "Try it" }));
  if (!fn.method) {
    const id = `${formId}-method`;
    form.append(el("div", { className: "field" }, el("label", { for: id, text: "Method" }),
      el("select", { id, name: "$method" }, ANY_METHODS.map((m) => el("option", { value: m, text: m })))));
  }
  for (const group of LOCATION_GROUPS) {
    const members = fn.arguments.filter((a) => a.location === group.location);
    if (members.length) form.append(el("fieldset", {}, el("legend", { text: group.legend }), members.map((a) => argumentField(a, formId))));
  }
  const bodyArgument = fn.arguments.find((a) => a.location === "body");
  if (bodyArgument) form.append(bodyFieldset(bodyArgument, formId));
  const direct = fn.arguments.filter((a) => a.location === "direct");
  if (direct.length) {
    form.append(el("p", { className: "muted", text: `Only a host calling the plugin directly can fill ${direct.map((a) => a.name).join(", ")}.` }));
  }
  const output = el("div", { className: "response", "aria-live": "polite", hidden: true });
  form.append(el("div", { className: "actions" }, el("button", { type: "submit", text: "Send" })), output);
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    sendTry(fn, form, output);
  });
  return form;
}

function bodyFieldset(argument, formId) {
  const typeId = `${formId}-content-type`;
  const bodyId = `${formId}-body`;
  return el("fieldset", {}, el("legend", { text: `Body: ${argument.name} (${argument.type})` }),
    el("div", { className: "field" }, el("label", { for: typeId, text: "Content type" }),
      el("select", { id: typeId, name: "$content-type" }, BODY_TYPES.map((t) => el("option", { value: t.mime, text: `${t.label} — ${t.mime}` })))),
    el("label", { for: bodyId, text: `Body (${argument.optional ? "optional" : "required"})` }),
    el("textarea", { id: bodyId, name: "$body", rows: 6, spellcheck: "false", "aria-describedby": `${bodyId}-hint` }),
    el("p", { id: `${bodyId}-hint`, className: "muted", text: "For MessagePack, type JSON: the page encodes it before sending." + (argument.description ? ` ${argument.description}` : "") }));
}

// Substitutes {name}, {+name} and {#name} placeholders; a {+rest} keeps its
// slashes, and a {#name} is a "#" and its text (the route needs the "#" even
// when the text is empty). A placeholder that is a whole path segment must be
// filled; one inside a segment may stay empty (such as "/parties{query}",
// which carries the query along).
function fillTemplate(template, values) {
  const missing = [];
  const path = template.replace(/\{([+#]?)([^}]*)\}/g, (whole, kind, name, offset) => {
    const value = values.get(name);
    if (kind === "#") return `#${encodeURIComponent(value || "")}`;
    if (value === undefined || value === "") {
      const end = offset + whole.length;
      const wholeSegment = template[offset - 1] === "/" && (end === template.length || template[end] === "/");
      if (wholeSegment) missing.push(name);
      return "";
    }
    if (kind === "+") return value.split("/").map(encodeURIComponent).join("/");
    return encodeURIComponent(value);
  });
  return { path, missing };
}

// Reads the form into the request the page sends: method, URL path, headers, body.
function buildRequest(fn, form) {
  const method = fn.method || form.elements.$method.value;
  const pathValues = new Map();
  const query = new URLSearchParams();
  const headers = [];
  for (const input of form.querySelectorAll("[data-location]")) {
    const value = input.value;
    if (value === "") continue;
    const location = input.dataset.location;
    if (location === "path") pathValues.set(input.name, value);
    else if (location === "header") headers.push([input.name.toLowerCase(), value]);
    else query.append(input.name, value);
  }
  const { path, missing } = fillTemplate(fn.path.startsWith("/") ? fn.path : `/${fn.path}`, pathValues);
  if (missing.length) return { error: `Fill the path parameter${missing.length > 1 ? "s" : ""} ${missing.join(", ")}.` };
  const search = query.toString();
  const request = { method, url: search ? `${path}?${search}` : path, headers, body: null, bodyText: null, contentType: null };
  const bodyInput = form.elements.$body;
  if (bodyInput && bodyInput.value.trim() !== "") {
    request.contentType = form.elements["$content-type"].value;
    request.bodyText = bodyInput.value;
    if (request.contentType === "application/x-msgpack") {
      let parsed;
      try {
        parsed = JSON.parse(bodyInput.value);
      } catch (error) {
        return { error: `The body is not valid JSON, so it cannot be encoded as MessagePack: ${error.message}` };
      }
      request.body = encodeMessagePack(parsed);
    } else {
      request.body = bodyInput.value;
    }
  }
  // fetch cuts a URL at its "#", so a route with a fragment placeholder is
  // tried with the curl line, which sends the whole request target.
  if (path.includes("#")) return { error: FRAGMENT_ROUTE_TEXT, request };
  const forbidden = headers.find(([name]) => FORBIDDEN_HEADERS.has(name) || name.startsWith("sec-") || name.startsWith("proxy-"));
  if (forbidden) return { error: `A browser may not send the header ${forbidden[0]}; use the curl line instead.`, request };
  return { request };
}

async function sendTry(fn, form, output) {
  const { request, error } = buildRequest(fn, form);
  output.hidden = false;
  if (error) {
    output.replaceChildren(el("p", { className: "error", role: "alert", text: error }),
      request ? curlBlock(request) : null);
    return;
  }
  const headers = new Headers(request.headers);
  if (request.contentType) headers.set("content-type", request.contentType);
  output.replaceChildren(el("p", { className: "muted", text: "Sending…" }));
  const started = performance.now();
  try {
    const response = await fetch(request.url, { method: request.method, headers, body: request.body, cache: "no-store" });
    const bodyText = await response.text();
    const elapsed = performance.now() - started;
    output.replaceChildren(...renderResponse(response, bodyText, elapsed), curlBlock(request));
  } catch (failure) {
    output.replaceChildren(el("p", { className: "error", role: "alert", text: `The request failed: ${failure.message}` }), curlBlock(request));
  }
}

function renderResponse(response, bodyText, elapsed) {
  const ok = response.status >= 200 && response.status < 300;
  const status = el("p", { className: `status ${ok ? "ok" : "error"}` },
    el("strong", { text: `Status ${response.status}${response.statusText ? ` ${response.statusText}` : ""}` }),
    el("span", { className: "muted", text: ` · ${elapsed.toFixed(1)} ms` }));
  const headerRows = [...response.headers.entries()].map(([name, value]) => [el("code", { text: name }), value]);
  let parsed;
  try {
    parsed = JSON.parse(bodyText);
  } catch {
    parsed = undefined;
  }
  const errorText = !ok && parsed && typeof parsed === "object" && typeof parsed.error === "string" ? parsed.error : null;
  const result = errorText !== null
    ? el("p", { className: "error-text error", role: "alert" }, "Error: ", el("span", { className: "message", text: errorText }))
    : el("pre", { className: "result", tabindex: 0, "aria-label": "Result", text: parsed !== undefined ? JSON.stringify(parsed, null, 2) : bodyText || "(empty body)" });
  return [status,
    el("details", {}, el("summary", { text: `Response headers (${headerRows.length})` }), table(null, ["Name", "Value"], headerRows)),
    result];
}

function shellQuote(value) {
  return `'${String(value).replace(/'/g, "'\\''")}'`;
}

// The same request as a curl line; a MessagePack body goes in as printf escapes.
function curlLine(request) {
  // A target with "#" goes as it is: curl, like a browser, drops a URL's fragment.
  const target = request.url.includes("#")
    ? ["--request-target", shellQuote(request.url), shellQuote(`${location.origin}/`)]
    : [shellQuote(location.origin + request.url)];
  const parts = ["curl", "-i", "-X", request.method, ...target];
  for (const [name, value] of request.headers) parts.push("-H", shellQuote(`${name}: ${value}`));
  if (request.contentType) parts.push("-H", shellQuote(`Content-Type: ${request.contentType}`));
  if (request.body instanceof Uint8Array) {
    const escaped = [...request.body].map((b) => `\\x${b.toString(16).padStart(2, "0")}`).join("");
    return `printf '${escaped}' | ${parts.join(" ")} --data-binary @-`;
  }
  if (request.body !== null) parts.push("--data-binary", shellQuote(request.body));
  return parts.join(" ");
}

function curlBlock(request) {
  const id = uniqueId("curl");
  const line = curlLine(request);
  const copy = el("button", { type: "button", text: "Copy the curl line" });
  copy.addEventListener("click", () => {
    const done = () => { copy.textContent = "Copied"; };
    if (navigator.clipboard) navigator.clipboard.writeText(line).then(done, () => selectText(id));
    else selectText(id);
  });
  return el("div", {}, el("h5", { text: "As a curl line" }),
    el("pre", { id, className: "curl", tabindex: 0, "aria-label": "curl line", text: line }), copy);
}

function selectText(id) {
  const range = document.createRange();
  range.selectNodeContents(document.getElementById(id));
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
}

// ------------------------------------------------------------ MessagePack

// Encodes a JSON value as MessagePack, choosing the smallest form of each
// integer and string, and float 64 for any number with a fraction.
function encodeMessagePack(value) {
  const bytes = [];
  const utf8 = new TextEncoder();
  const pushWord = (size, write) => {
    const view = new DataView(new ArrayBuffer(size));
    write(view);
    bytes.push(...new Uint8Array(view.buffer));
  };
  const head = (fix, fixLimit, codes, length) => {
    if (fixLimit && length < fixLimit) bytes.push(fix | length);
    else if (codes[0] && length < 0x100) bytes.push(codes[0], length);
    else if (length < 0x10000) { bytes.push(codes[1]); pushWord(2, (v) => v.setUint16(0, length)); }
    else { bytes.push(codes[2]); pushWord(4, (v) => v.setUint32(0, length)); }
  };
  const integer = (n) => {
    if (n >= 0) {
      if (n < 0x80) bytes.push(n);
      else if (n < 0x100) bytes.push(0xcc, n);
      else if (n < 0x10000) { bytes.push(0xcd); pushWord(2, (v) => v.setUint16(0, n)); }
      else if (n < 0x100000000) { bytes.push(0xce); pushWord(4, (v) => v.setUint32(0, n)); }
      else { bytes.push(0xcf); pushWord(8, (v) => v.setBigUint64(0, BigInt(n))); }
    } else if (n >= -32) bytes.push(n & 0xff);
    else if (n >= -0x80) { bytes.push(0xd0); pushWord(1, (v) => v.setInt8(0, n)); }
    else if (n >= -0x8000) { bytes.push(0xd1); pushWord(2, (v) => v.setInt16(0, n)); }
    else if (n >= -0x80000000) { bytes.push(0xd2); pushWord(4, (v) => v.setInt32(0, n)); }
    else { bytes.push(0xd3); pushWord(8, (v) => v.setBigInt64(0, BigInt(n))); }
  };
  const write = (v) => {
    if (v === null) bytes.push(0xc0);
    else if (v === false) bytes.push(0xc2);
    else if (v === true) bytes.push(0xc3);
    else if (typeof v === "number") {
      if (Number.isSafeInteger(v)) integer(v);
      else { bytes.push(0xcb); pushWord(8, (view) => view.setFloat64(0, v)); }
    } else if (typeof v === "string") {
      const encoded = utf8.encode(v);
      head(0xa0, 32, [0xd9, 0xda, 0xdb], encoded.length);
      for (const byte of encoded) bytes.push(byte);
    } else if (Array.isArray(v)) {
      head(0x90, 16, [0, 0xdc, 0xdd], v.length);
      v.forEach(write);
    } else {
      const entries = Object.entries(v);
      head(0x80, 16, [0, 0xde, 0xdf], entries.length);
      for (const [key, member] of entries) { write(key); write(member); }
    }
  };
  write(value);
  return new Uint8Array(bytes);
}

// ------------------------------------------------------- events and logs

function logLine(kind, level, source, message) {
  const log = document.getElementById("log");
  const time = new Date().toLocaleTimeString();
  log.append(el("li", { className: `kind-${kind} level-${level || "okay"}` },
    el("span", { className: "muted", text: `${time} ` }),
    el("span", { className: "kind", text: kind === "log" ? level || "log" : kind }),
    source ? el("span", { className: "muted", text: `[${source}] ` }) : null,
    el("span", { className: "message", text: message })));
  while (log.children.length > LOG_LIMIT) log.firstElementChild.remove();
  log.scrollTop = log.scrollHeight;
}

function parseData(event) {
  try {
    return JSON.parse(event.data);
  } catch {
    return { text: event.data };
  }
}

function followLog() {
  const state = document.getElementById("log-state");
  if (!window.EventSource) {
    state.textContent = "This browser cannot follow the live log.";
    return;
  }
  const source = new EventSource(LOG_PATH);
  source.addEventListener("open", () => { state.textContent = "Following the host's log."; });
  source.addEventListener("error", () => { state.textContent = "The live log is disconnected; retrying…"; });
  // "log": {"source", "level", "text"}; "event": {"event", "delivered", "payload"};
  // "reload" (serve --watch): {"path", "plugin", "reloaded", "replaced", "error"}.
  source.addEventListener("log", (event) => {
    const data = parseData(event);
    logLine("log", text(data.level), text(data.source), text(data.text));
  });
  source.addEventListener("event", (event) => {
    const data = parseData(event);
    const payload = data.payload === undefined ? "" : ` ${JSON.stringify(data.payload)}`;
    logLine("event", "", "", `${text(data.event)} delivered to ${data.delivered} subscriber(s)${payload}`);
  });
  source.addEventListener("reload", (event) => {
    const data = parseData(event);
    if (data.reloaded) {
      logLine("reload", "", "", `${text(data.path)} reloaded: ${text(data.plugin)} serves it now, in place of ${text(data.replaced)}`);
      refreshAfterReload();
    } else {
      logLine("reload", "error", "", `${text(data.path)} not reloaded, ${text(data.plugin)} keeps serving: ${text(data.error)}`);
    }
  });
  document.getElementById("log-clear").addEventListener("click", () => document.getElementById("log").replaceChildren());
}

// A reloaded module may bring other functions, types, events and subscriptions.
function refreshAfterReload() {
  loadApi();
  refreshSubscriptions();
  refreshMemory();
}

function normalizeSubscriptions(subscriptions) {
  return list(subscriptions).map((s) => [text(s.event), text(s.plugin), s.flag === undefined ? "" : String(s.flag)]);
}

async function refreshSubscriptions() {
  const container = document.getElementById("subscriptions");
  try {
    const response = await fetch(EVENTS_PATH, { cache: "no-store" });
    if (!response.ok) throw new Error(`status ${response.status}`);
    const rows = normalizeSubscriptions(await response.json());
    container.replaceChildren(rows.length
      ? table("Event subscriptions", ["Event", "Plugin", "Flag"], rows.map(([e, p, f]) => [el("code", { text: e }), p, f]))
      : el("p", { className: "muted", text: "No plugin is subscribed to an event." }));
  } catch (failure) {
    container.replaceChildren(el("p", { className: "error", text: `Cannot read the subscriptions: ${failure.message}` }));
  }
}

async function deliverEvent(event) {
  event.preventDefault();
  const name = document.getElementById("deliver-name").value.trim();
  const payload = document.getElementById("deliver-payload").value;
  const result = document.getElementById("deliver-result");
  try {
    JSON.parse(payload);
  } catch (error) {
    result.className = "error";
    result.textContent = `The payload is not valid JSON: ${error.message}`;
    return;
  }
  try {
    const response = await fetch(`${EVENTS_PATH}/${encodeURIComponent(name)}`, {
      method: "POST", headers: { "content-type": "application/json" }, body: payload,
    });
    const body = await response.text();
    let message = body;
    try {
      const parsed = JSON.parse(body);
      message = typeof parsed.error === "string" ? parsed.error : `delivered to ${parsed.delivered} subscriber(s)`;
    } catch {
      // not JSON: shown as it came
    }
    result.className = response.ok ? "ok" : "error";
    result.textContent = `Status ${response.status}: ${message}`;
  } catch (failure) {
    result.className = "error";
    result.textContent = `The delivery failed: ${failure.message}`;
  }
  refreshSubscriptions();
}

// ----------------------------------------------------------------- memory

// GET /_host/memory: a list of {"plugin": name, counter: number, ...}.
function normalizeMemory(entries) {
  return list(entries).map((entry) => ({
    name: text(entry.plugin) || "plugin",
    counters: Object.entries(entry).filter(([, v]) => typeof v === "number"),
  }));
}

function counterLabel(key) {
  return key.replace(/([a-z])([A-Z])/g, "$1 $2").replace(/_/g, " ").toLowerCase();
}

async function refreshMemory() {
  const container = document.getElementById("memory");
  try {
    const response = await fetch(MEMORY_PATH, { cache: "no-store" });
    if (!response.ok) throw new Error(`status ${response.status}`);
    const plugins = normalizeMemory(await response.json());
    const keys = [...new Set(plugins.flatMap((p) => p.counters.map(([k]) => k)))];
    const rows = keys.map((key) => [counterLabel(key), ...plugins.map((p) => {
      const found = p.counters.find(([k]) => k === key);
      return el("span", { className: "num", text: found ? found[1].toLocaleString("en") : "" });
    })]);
    container.replaceChildren(table("Allocation counters per plugin", ["Counter", ...plugins.map((p) => p.name)], rows));
    document.getElementById("memory-time").textContent = `Last read at ${new Date().toLocaleTimeString()}.`;
  } catch (failure) {
    container.replaceChildren(el("p", { className: "error", text: `Cannot read the memory statistics: ${failure.message}` }));
  }
}

function refreshWhileVisible() {
  refreshMemory();
  setInterval(() => {
    if (document.visibilityState === "visible") refreshMemory();
  }, MEMORY_REFRESH_MS);
}

// ------------------------------------------------------------------- start

async function loadApi() {
  const line = document.getElementById("server-line");
  try {
    const response = await fetch(API_PATH, { cache: "no-store" });
    if (!response.ok) throw new Error(`status ${response.status}`);
    const plugins = normalizePlugins(await response.json());
    renderPlugins(plugins);
    const functions = plugins.reduce((n, p) => n + p.functions.length, 0);
    line.textContent = `${location.host} · ${plugins.length} plugin${plugins.length === 1 ? "" : "s"} · ${functions} functions`;
    applyFilter();
  } catch (failure) {
    line.textContent = location.host;
    const error = document.getElementById("load-error");
    error.hidden = false;
    error.textContent = `Cannot read the API description from ${API_PATH}: ${failure.message}`;
  }
}

function start() {
  document.getElementById("filter").addEventListener("input", applyFilter);
  document.getElementById("deliver").addEventListener("submit", deliverEvent);
  loadApi();
  followLog();
  refreshSubscriptions();
  refreshWhileVisible();
}

if (typeof document !== "undefined") start();
if (typeof module !== "undefined") module.exports = { encodeMessagePack, fillTemplate, curlLine, shellQuote };
