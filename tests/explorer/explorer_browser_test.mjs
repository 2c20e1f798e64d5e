// Browser test of the explorer page: Debian's Chromium, headless, driven
// through its DevTools protocol, against a running zun-host serve.
//   node explorer_browser_test.mjs --url http://127.0.0.1:PORT --out DIR
//     --module WATCHED_MODULE --stand-in MODULE
// The host must serve zun-parties.so and the example plugin, watching the
// example plugin's module file WATCHED_MODULE; the last cases replace it with
// MODULE (the test plugin under the example plugin's entry). Screenshots go
// into DIR.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import puppeteer from "puppeteer-core";

const { values: options } = parseArgs({
  options: {
    url: { type: "string" },
    out: { type: "string", default: "." },
    browser: { type: "string", default: "/usr/bin/chromium" },
    module: { type: "string" },
    "stand-in": { type: "string" },
  },
});
assert.ok(options.url, "--url is required");
const base = options.url.replace(/\/$/, "");
const DEMO = "zun-party-demo";
const WAIT = { timeout: 30000 };

let browser;
let page;
let userDataDir;
let api;
const consoleProblems = [];
// Answers the test provokes on purpose; Chromium logs each as a network error.
const expectedFailures = [];

function functionOf(name) {
  const found = api.find((p) => p.name === DEMO).functions.find((f) => f.name === name);
  assert.ok(found, `the example plugin has no function ${name}`);
  return found;
}

const functionItem = (name) => `details.function[data-function="${name}"]`;

// Opens a function with the keyboard alone: focus its summary, press Enter.
async function openFunction(name) {
  const summary = await page.$(`${functionItem(name)} > summary`);
  assert.ok(summary, `${name} is not listed`);
  await summary.focus();
  const open = await page.$eval(functionItem(name), (d) => d.open);
  if (!open) await page.keyboard.press("Enter");
  assert.equal(await page.$eval(functionItem(name), (d) => d.open), true);
}

// Replaces a field's text by typing, as a person would.
async function fill(selector, value) {
  await page.focus(selector);
  await page.keyboard.down("Control");
  await page.keyboard.press("A");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(value);
}

// Sends the function's form and waits for its answer; returns what it shows.
async function send(name) {
  const item = functionItem(name);
  await page.$eval(`${item} .response`, (r) => { r.hidden = true; r.replaceChildren(); });
  await page.focus(`${item} form.try button[type="submit"]`);
  await page.keyboard.press("Enter");
  await page.waitForSelector(`${item} .response .status, ${item} .response [role="alert"]`, WAIT);
  return page.$eval(`${item} .response`, (r) => ({
    status: r.querySelector(".status")?.textContent ?? "",
    result: r.querySelector("pre.result")?.textContent ?? "",
    error: r.querySelector(".error-text .message, [role=alert]")?.textContent ?? "",
    curl: r.querySelector("pre.curl")?.textContent ?? "",
    headers: [...r.querySelectorAll("details tbody tr")].map((tr) => tr.textContent),
  }));
}

async function screenshot(name, fullPage = true) {
  await page.screenshot({ path: path.join(options.out, `explorer-${name}.png`), fullPage });
}

before(async () => {
  fs.mkdirSync(options.out, { recursive: true });
  const answer = await fetch(`${base}/_host/api`);
  assert.equal(answer.status, 200);
  api = await answer.json();
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "zun-explorer-chromium-"));
  browser = await puppeteer.launch({
    executablePath: options.browser,
    headless: true,
    userDataDir,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  page.on("console", (message) => {
    if (message.type() !== "error" && message.type() !== "warn") return;
    const url = message.location()?.url ?? "";
    if (expectedFailures.includes(url)) return;
    consoleProblems.push(`${message.type()}: ${message.text()} (${url})`);
  });
  page.on("pageerror", (error) => consoleProblems.push(`page error: ${error.message}`));
  await page.goto(`${base}/`, { waitUntil: "load" });
  await page.waitForSelector("details.function", WAIT);
});

after(async () => {
  await browser?.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
});

test("every function of the example plugin is listed with its route", async () => {
  const demo = api.find((p) => p.name === DEMO);
  assert.ok(demo, "the host did not load the example plugin");
  assert.ok(demo.functions.length > 0);
  for (const fn of demo.functions) {
    const summary = await page.$eval(`${functionItem(fn.name)} > summary`, (s) => ({
      method: s.querySelector(".method").textContent,
      route: s.querySelector(".route").textContent,
    }));
    assert.equal(summary.route, fn.path, fn.name);
    assert.equal(summary.method, fn.method === "*" ? "ANY" : fn.method, fn.name);
  }
  const listed = await page.$$eval("details.function", (items) => items.length);
  assert.equal(listed, api.reduce((n, p) => n + p.functions.length, 0));
  // The framework's own records and events are described too.
  const typeNames = await page.$$eval("details.type", (items) => items.map((d) => d.dataset.type));
  for (const plugin of api) for (const type of plugin.types) assert.ok(typeNames.includes(type.name), type.name);
  await screenshot("overview");
});

test("each plugin links its OpenAPI document", async () => {
  const links = await page.$$eval("#plugins a", (as) => as.map((a) => [a.textContent, a.getAttribute("href")]));
  assert.equal(links.length, api.length);
  for (const plugin of api) {
    const href = `/_host/openapi.json?plugin=${encodeURIComponent(plugin.name)}`;
    assert.ok(links.some(([label, link]) => label === "OpenAPI document" && link === href), plugin.name);
    const document = await page.evaluate(async (url) => (await fetch(url)).json(), href);
    assert.equal(document.openapi, "3.1.0");
    assert.equal(document.info.title, plugin.name);
  }
});

test("arguments show location, native type and whether optional", async () => {
  const fn = functionOf("AddMember");
  const rows = await page.$$eval(`${functionItem(fn.name)} .body > .table-wrap tbody tr`,
    (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
  assert.equal(rows.length, fn.arguments.length);
  fn.arguments.forEach((argument, i) => {
    assert.equal(rows[i][0], argument.name);
    assert.equal(rows[i][1], argument.location);
    assert.equal(rows[i][3], argument.optional ? "optional" : "required");
  });
});

test("the filter narrows the lists by name or path", async () => {
  await fill("#filter", "members");
  const visible = await page.$$eval("details.function", (items) =>
    items.filter((d) => !d.hidden).map((d) => d.dataset.function));
  const expected = api.flatMap((p) => p.functions)
    .filter((f) => `${f.name} ${f.path}`.toLowerCase().includes("members")).map((f) => f.name);
  assert.ok(expected.length > 0);
  for (const name of expected) assert.ok(visible.includes(name), name);
  assert.ok(visible.length < api.flatMap((p) => p.functions).length);
  await fill("#filter", "");
  assert.equal(await page.$$eval("details.function[hidden]", (items) => items.length), 0);
});

let partyId;

// The example plugin answers a creation with 201 Created and a Location.
test("creating a party with a JSON body answers the party", async () => {
  await openFunction("CreateParty");
  const form = `${functionItem("CreateParty")} form.try`;
  await page.select(`${form} select[name="$content-type"]`, "application/json");
  await fill(`${form} textarea[name="$body"]`, '{"name": "Board games", "privacy": "Public"}');
  const shown = await send("CreateParty");
  assert.match(shown.status, /^Status 201 Created/);
  const party = JSON.parse(shown.result);
  assert.equal(party.name, "Board games");
  assert.equal(party.privacy, "Public");
  assert.ok(Number.isInteger(party.id));
  partyId = party.id;
  assert.match(shown.curl, /^curl -i -X POST '.*\/parties' .*-H 'Content-Type: application\/json' --data-binary '\{"name": "Board games", "privacy": "Public"\}'$/);
  assert.ok(shown.headers.includes(`location/parties/${party.id}`), shown.headers.join(" | "));
  await screenshot("create-party");
});

test("a MessagePack body is encoded in the page from the JSON typed", async () => {
  const form = `${functionItem("CreateParty")} form.try`;
  await page.select(`${form} select[name="$content-type"]`, "application/x-msgpack");
  await fill(`${form} textarea[name="$body"]`, '{"name": "Chess ♞ club", "privacy": "Private"}');
  const shown = await send("CreateParty");
  assert.match(shown.status, /^Status 201/);
  const party = JSON.parse(shown.result);
  assert.equal(party.name, "Chess ♞ club");
  assert.equal(party.privacy, "Private");
  // {"name": ...}: a map of two, then the four-letter key.
  assert.match(shown.curl, /^printf '\\x82\\xa4\\x6e\\x61\\x6d\\x65\\xae/);
});

test("a malformed body shows the error text", async () => {
  const form = `${functionItem("CreateParty")} form.try`;
  await page.select(`${form} select[name="$content-type"]`, "application/json");
  await fill(`${form} textarea[name="$body"]`, '{"name": "unfinished');
  expectedFailures.push(`${base}/parties`);
  const shown = await send("CreateParty");
  assert.match(shown.status, /^Status 4\d\d/);
  assert.ok(shown.error.length > 0, "no error text shown");
  assert.equal(shown.result, "");
  await screenshot("malformed-body");
});

test("a function with a path and a header argument", async () => {
  assert.notEqual(partyId, undefined);
  const fn = functionOf("AddMember");
  const header = fn.arguments.find((a) => a.location === "header");
  const pathArgument = fn.arguments.find((a) => a.location === "path");
  assert.ok(header && pathArgument);
  await openFunction(fn.name);
  const form = `${functionItem(fn.name)} form.try`;
  await fill(`${form} [data-location="path"][name="id"]`, String(partyId));
  await fill(`${form} [data-location="path"][name="member"]`, "Ada");
  await fill(`${form} [data-location="header"][name="${header.name}"]`, "brings the games");
  const shown = await send(fn.name);
  assert.match(shown.status, /^Status 200/, shown.error);
  const party = JSON.parse(shown.result);
  assert.deepEqual(party.members, [{ name: "Ada", role: "brings the games" }]);
  assert.match(shown.curl, new RegExp(`^curl -i -X ${fn.method} '.*/parties/${partyId}/members/Ada' -H '${header.name.toLowerCase()}: brings the games'$`));
  await screenshot("path-and-header");
  // The window as a person sees it: the top of the page and this function's answer.
  await page.$eval(`${functionItem("CreateParty")}`, (d) => { d.open = false; });
  await page.setViewport({ width: 1280, height: 1800 });
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: path.join(options.out, "explorer-window.png") });
  await page.setViewport({ width: 1280, height: 900 });
});

test("a delivered event and the plugin's reaction appear in the live panel", async () => {
  const subscriptions = await (await fetch(`${base}/_host/events`)).json();
  const resource = subscriptions.find((s) => s.plugin === DEMO && s.event.startsWith("OnJsonApiEvent_"));
  assert.ok(resource, "the example plugin watches no resource");
  await page.waitForSelector("#subscriptions tbody tr", WAIT);
  const listed = await page.$$eval("#subscriptions tbody tr td:first-child", (tds) => tds.map((td) => td.textContent));
  assert.ok(listed.includes(resource.event));
  await fill("#deliver-name", resource.event);
  await fill("#deliver-payload", JSON.stringify(eventPayload()));
  await page.focus("#deliver button[type=submit]");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => /^Status 200/.test(document.getElementById("deliver-result").textContent), WAIT);
  await page.waitForFunction((event) => [...document.querySelectorAll("#log li.kind-event")]
    .some((li) => li.textContent.includes(event)), WAIT, resource.event);
  // The plugin renames the party and says so in its log.
  const reaction = `[${DEMO}] party ${partyId} updated by a resource event: "Renamed night"`;
  await page.waitForFunction((line) => [...document.querySelectorAll("#log li.kind-log")]
    .some((li) => li.textContent.includes(line)), WAIT, reaction);
  const party = await (await fetch(`${base}/parties/${partyId}`)).json();
  assert.equal(party.name, "Renamed night");
  await page.$eval("#live-heading", (h) => h.scrollIntoView());
  await screenshot("events-and-logs", false);
});

// A resource event for the party created above, as the example plugin reads it.
function eventPayload() {
  return { uri: `/zun-party-demo/api/parties/${partyId}`, eventType: "Update", data: { name: "Renamed night" } };
}

test("memory statistics are shown per plugin and refreshed", async () => {
  await page.waitForSelector("#memory table", WAIT);
  const columns = await page.$$eval("#memory thead th", (ths) => ths.map((th) => th.textContent));
  for (const plugin of api) assert.ok(columns.includes(plugin.name), plugin.name);
  const first = await page.$eval("#memory-time", (s) => s.textContent);
  await page.waitForFunction((before) => document.getElementById("memory-time").textContent !== before, WAIT, first);
  const cells = await page.$$eval("#memory tbody td .num", (spans) => spans.map((s) => s.textContent));
  assert.ok(cells.length > 0 && cells.every((c) => /^[\d,]+$/.test(c)), cells.join(" "));
});

test("every input has a label and the page reflows at 200 % zoom and on a narrow window", async () => {
  const unlabelled = await page.$$eval("input, select, textarea", (inputs) => inputs
    .filter((i) => i.type !== "hidden" && i.labels.length === 0 && !i.getAttribute("aria-label"))
    .map((i) => i.id || i.name));
  assert.deepEqual(unlabelled, []);
  // 1280 pixels at 200 % zoom leave 640 CSS pixels; 360 is a phone.
  for (const width of [640, 360]) {
    await page.setViewport({ width, height: 800 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.ok(overflow <= 0, `${overflow} pixels of horizontal scrolling at ${width}`);
  }
  await screenshot("narrow");
  await page.setViewport({ width: 1280, height: 900, deviceScaleFactor: 2 });
  await screenshot("zoom-200");
  await page.setViewport({ width: 1280, height: 900 });
});

// As a build does: the new file is written beside the old and renamed over it.
function replaceModule(writeNew) {
  const written = `${options.module}.new`;
  writeNew(written);
  fs.renameSync(written, options.module);
}

test("a reload refreshes the lists, and a module that cannot be loaded is told", async () => {
  assert.ok(options.module && options["stand-in"], "--module and --stand-in are required");
  replaceModule((written) => fs.copyFileSync(options["stand-in"], written));
  await page.waitForSelector(`${functionItem("GetVersion")}`, WAIT);
  // The file keeps its name; the plugin serving it is another.
  const names = await page.$$eval("#plugins li strong", (strong) => strong.map((s) => s.textContent));
  assert.deepEqual(names, ["zun-parties", "zun-test-plugin"]);
  assert.equal(await page.$(functionItem("ListParties")), null);
  await page.waitForFunction(() => [...document.querySelectorAll("#subscriptions td")]
    .some((td) => td.textContent === "zun-test-plugin"), WAIT);
  await page.waitForFunction(() => [...document.querySelectorAll("#log li.kind-reload")]
    .some((li) => li.textContent.includes("zun-test-plugin serves it now, in place of zun-party-demo")), WAIT);

  replaceModule((written) => fs.writeFileSync(written, "not a module"));
  await page.waitForFunction(() => [...document.querySelectorAll("#log li.kind-reload.level-error")]
    .some((li) => li.textContent.includes("zun-test-plugin keeps serving: cannot load")), WAIT);
  assert.ok(await page.$(functionItem("GetVersion")), "the old module's functions stay listed");
  await page.$eval("#live-heading", (h) => h.scrollIntoView());
  await screenshot("after-reload", false);
});

test("the browser console shows no error", () => {
  assert.deepEqual(consoleProblems, []);
});
