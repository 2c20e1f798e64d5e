// Checks live answers against a plugin's OpenAPI document with Ajv.
//
//   node check_answers.mjs client BASE DOCUMENT CLIENT_JS
//     runs the compiled typed client's callEveryFunction against BASE and
//     validates every answer; every operation of the document must be called.
//   node check_answers.mjs wrong BASE DOCUMENT
//     the test plugin: GetParty's answer validates, GetNotedParty's (a field
//     its schema lacks) must not.
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import Ajv2020 from "ajv/dist/2020.js";
import addFormats from "ajv-formats";

// The validator of answers: (route, method, status, contentType, body) to a
// list of problems, empty when the answer is as described.
export function answerValidator(document) {
  const ajv = new Ajv2020({ strict: false, validateSchema: false, allErrors: true });
  addFormats.default(ajv);
  for (const format of ["int32", "int64", "float", "double"]) ajv.addFormat(format, true);
  ajv.addSchema(document, "openapi.json");
  const escape = (text) => text.replaceAll("~", "~0").replaceAll("/", "~1");
  return ({ route, method, status, contentType, body }) => {
    const operation = document.paths?.[route]?.[method];
    if (!operation) return [`${method} ${route} is no operation of the document`];
    const responses = operation.responses;
    const key = [String(status), `${Math.floor(status / 100)}XX`, "default"].find((k) => k in responses);
    if (!key) return [`status ${status} is not described`];
    let pointer = `/paths/${escape(route)}/${method}/responses/${key}`;
    const reference = responses[key].$ref;
    if (reference) pointer = reference.slice(1);
    const response = reference ? document.components.responses[reference.split("/").pop()] : responses[key];
    const described = response.content?.["application/json"];
    if (!described) return [];  // no described body: nothing to check
    if (!contentType.startsWith("application/json")) return [`answered ${contentType}, not JSON`];
    const validate = ajv.getSchema(`openapi.json#${pointer}/content/application~1json/schema`);
    if (validate(body)) return [];
    return validate.errors.map((e) => `${e.instancePath || "/"} ${e.message} ${JSON.stringify(e.params)}`);
  };
}

async function fetchExchange(base, route, method, target) {
  const response = await fetch(base + target, { method: method.toUpperCase() });
  const contentType = response.headers.get("content-type") ?? "";
  const text = await response.text();
  const body = contentType.startsWith("application/json") ? JSON.parse(text) : text;
  return { route, method, status: response.status, contentType, body };
}

function operationIds(document) {
  return Object.values(document.paths).flatMap((item) => Object.values(item).map((op) => op.operationId));
}

async function checkClient(base, document, clientFile) {
  const validate = answerValidator(document);
  const { PartyDemoClient, callEveryFunction } = await import(pathToFileURL(clientFile).href);
  const problems = [];
  const called = new Set();
  let checked = 0;
  await callEveryFunction(new PartyDemoClient(base, (exchange) => {
    called.add(exchange.operationId);
    checked += 1;
    for (const problem of validate(exchange)) problems.push(`${exchange.operationId} (${exchange.status}): ${problem}`);
  }));
  for (const id of operationIds(document)) if (!called.has(id)) problems.push(`${id} was not called`);
  console.log(`${checked} answers of ${called.size} functions checked against the document`);
  return problems;
}

async function checkWrongAnswer(base, document) {
  const validate = answerValidator(document);
  const problems = [];
  const right = validate(await fetchExchange(base, "/test/v1/parties/{partyId}", "get", "/test/v1/parties/p-1"));
  if (right.length) problems.push(`GetParty's answer was rejected: ${right.join("; ")}`);
  const wrong = validate(await fetchExchange(base, "/test/v1/parties/{partyId}/noted", "get", "/test/v1/parties/p-1/noted"));
  if (!wrong.some((p) => p.includes("additionalProperty") && p.includes("note"))) {
    problems.push(`GetNotedParty's extra field was not caught: [${wrong.join("; ")}]`);
  } else {
    console.log(`GetNotedParty rejected: ${wrong.join("; ")}`);
  }
  return problems;
}

const [mode, base, documentFile, clientFile] = process.argv.slice(2);
const document = JSON.parse(readFileSync(documentFile, "utf8"));
const problems = mode === "client" ? await checkClient(base, document, clientFile) : await checkWrongAnswer(base, document);
for (const problem of problems) console.error(`FAIL: ${problem}`);
process.exitCode = problems.length ? 1 : 0;
