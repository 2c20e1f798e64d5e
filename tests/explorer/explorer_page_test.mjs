// Unit tests of the explorer page's pure parts, run by node's test runner:
// the MessagePack encoder, path templates and the curl line's quoting.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const page = require("../../host/explorer/explorer.js");

const hex = (bytes) => Buffer.from(bytes).toString("hex");

test("MessagePack: each value takes its smallest form", () => {
  const rows = [
    [null, "c0"], [false, "c2"], [true, "c3"],
    [0, "00"], [127, "7f"], [128, "cc80"], [255, "ccff"], [256, "cd0100"], [65535, "cdffff"],
    [65536, "ce00010000"], [4294967295, "ceffffffff"], [4294967296, "cf0000000100000000"],
    [Number.MAX_SAFE_INTEGER, "cf001fffffffffffff"],
    [-1, "ff"], [-32, "e0"], [-33, "d0df"], [-128, "d080"], [-129, "d1ff7f"], [-32768, "d18000"],
    [-32769, "d2ffff7fff"], [-2147483648, "d280000000"], [-2147483649, "d3ffffffff7fffffff"],
    [1.5, "cb3ff8000000000000"], [-0.25, "cbbfd0000000000000"],
    [2 ** 64, "cb43f0000000000000"],
    ["", "a0"], ["♞", "a3e2999e"], ["a".repeat(31), `bf${"61".repeat(31)}`],
    ["a".repeat(32), `d920${"61".repeat(32)}`], ["a".repeat(256), `da0100${"61".repeat(256)}`],
    [[], "90"], [[1, [2]], "92019102"], [Array(16).fill(0), `dc0010${"00".repeat(16)}`],
    [{}, "80"], [{ a: 1, b: [true] }, "82a16101a16291c3"],
  ];
  for (const [value, expected] of rows) {
    assert.equal(hex(page.encodeMessagePack(value)), expected, JSON.stringify(value).slice(0, 40));
  }
});

test("MessagePack: long strings, arrays and maps use their 32-bit forms", () => {
  const string = page.encodeMessagePack("x".repeat(65536));
  assert.equal(hex(string.subarray(0, 5)), "db00010000");
  assert.equal(string.length, 5 + 65536);
  const array = page.encodeMessagePack(Array(65536).fill(null));
  assert.equal(hex(array.subarray(0, 5)), "dd00010000");
  const map = page.encodeMessagePack(Object.fromEntries(Array.from({ length: 65536 }, (_, i) => [`k${i}`, 0])));
  assert.equal(hex(map.subarray(0, 5)), "df00010000");
  assert.equal(hex(page.encodeMessagePack(Object.fromEntries(Array.from({ length: 16 }, (_, i) => [`k${i}`, 0]))).subarray(0, 3)), "de0010");
});

test("path templates: placeholders are filled and encoded by kind", () => {
  const rows = [
    ["/parties/{id}", { id: "7" }, "/parties/7", []],
    ["/parties/{id}", { id: "a b/c" }, "/parties/a%20b%2Fc", []],
    ["/files/{+rest}", { rest: "a b/c" }, "/files/a%20b/c", []],
    ["/page{#part}", { part: "x y" }, "/page#x%20y", []],
    ["/page{#part}", {}, "/page#", []],
    ["/parties/{id}/members/{name}", { id: "1" }, "/parties/1/members/", ["name"]],
    ["/plain", {}, "/plain", []],
    ["/parties{query}", {}, "/parties", []],
    ["/parties{query}", { query: "?a=1" }, "/parties%3Fa%3D1", []],
    ["/{a}/{b}", { b: "x" }, "//x", ["a"]],
  ];
  for (const [template, values, path, missing] of rows) {
    assert.deepEqual(page.fillTemplate(template, new Map(Object.entries(values))), { path, missing }, template);
  }
});

test("the curl line quotes every argument for a POSIX shell", () => {
  assert.equal(page.shellQuote("it's"), "'it'\\''s'");
  assert.equal(page.shellQuote("$HOME `x`"), "'$HOME `x`'");
  globalThis.location = { origin: "http://127.0.0.1:1" };
  const json = { method: "POST", url: "/p?a=1", headers: [["role", "o'k"]], contentType: "application/json", body: '{"a":"b\'c"}' };
  assert.equal(page.curlLine(json),
    "curl -i -X POST 'http://127.0.0.1:1/p?a=1' -H 'role: o'\\''k' -H 'Content-Type: application/json' --data-binary '{\"a\":\"b'\\''c\"}'");
  const packed = { method: "POST", url: "/p", headers: [], contentType: "application/x-msgpack", body: new Uint8Array([0x81, 0xa1, 0x61, 0x01]) };
  assert.equal(page.curlLine(packed),
    "printf '\\x81\\xa1\\x61\\x01' | curl -i -X POST 'http://127.0.0.1:1/p' -H 'Content-Type: application/x-msgpack' --data-binary @-");
  const bare = { method: "GET", url: "/p", headers: [], contentType: null, body: null };
  assert.equal(page.curlLine(bare), "curl -i -X GET 'http://127.0.0.1:1/p'");
  // A fragment is part of the route's path: it goes as the request target, which curl does not cut.
  const fragment = { method: "GET", url: "/page#top?a=1", headers: [], contentType: null, body: null };
  assert.equal(page.curlLine(fragment),
    "curl -i -X GET --request-target '/page#top?a=1' 'http://127.0.0.1:1/'");
});
