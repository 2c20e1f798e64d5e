// A typed client of the example plugin, written against the types that
// openapi-typescript generates from the plugin's OpenAPI document, and a run
// that calls every one of its functions.
import type { components, paths } from "./party-demo-api";

type Schemas = components["schemas"];
export type Party = Schemas["Party"];
export type PartyDraft = Schemas["PartyDraft"];
export type RequestSummary = Schemas["RequestSummary"];
type ListQuery = NonNullable<paths["/parties"]["get"]["parameters"]["query"]>;
type PartyPath = paths["/parties/{id}"]["get"]["parameters"]["path"];
type MemberPath = paths["/parties/{id}/members/{member}"]["put"]["parameters"]["path"];
type MemberHeader = paths["/parties/{id}/members/{member}"]["put"]["parameters"]["header"];
type Answer<Operation> = Operation extends { responses: { "2XX": { content: { "application/json": infer T } } } }
  ? T
  : never;

// What the client saw of one call, for the checks against the document.
export interface Exchange {
  operationId: string;
  route: string;
  method: string;
  status: number;
  contentType: string;
  body: unknown;
}

export class PartyDemoClient {
  constructor(
    private readonly base: string,
    private readonly seen: (exchange: Exchange) => void,
  ) {}

  createParty(draft: PartyDraft): Promise<Answer<paths["/parties"]["post"]>> {
    return this.send("CreateParty", "/parties", "POST", "/parties", {
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(draft),
    });
  }

  listParties(query: ListQuery): Promise<Answer<paths["/parties"]["get"]>> {
    const search = new URLSearchParams();
    for (const [name, value] of Object.entries(query)) {
      if (value !== undefined) search.set(name, String(value));
    }
    return this.send("ListParties", "/parties", "GET", `/parties?${search.toString()}`);
  }

  getParty(path: PartyPath): Promise<Answer<paths["/parties/{id}"]["get"]>> {
    return this.send("GetParty", "/parties/{id}", "GET", `/parties/${path.id}`);
  }

  deleteParty(path: PartyPath): Promise<Answer<paths["/parties/{id}"]["delete"]>> {
    return this.send("DeleteParty", "/parties/{id}", "DELETE", `/parties/${path.id}`);
  }

  addMember(path: MemberPath, header: MemberHeader): Promise<Answer<paths["/parties/{id}/members/{member}"]["put"]>> {
    return this.send("AddMember", "/parties/{id}/members/{member}", "PUT",
      `/parties/${path.id}/members/${encodeURIComponent(path.member)}`, { headers: { role: header.role } });
  }

  getInvitation(path: PartyPath): Promise<string> {
    return this.send("GetInvitation", "/parties/{id}/invitation", "GET", `/parties/${path.id}/invitation`);
  }

  describeRequest(): Promise<Answer<paths["/request"]["get"]>> {
    return this.send("DescribeRequest", "/request", "GET", "/request");
  }

  private async send<T>(operationId: string, route: string, method: string, target: string,
    init: RequestInit = {}): Promise<T> {
    const response = await fetch(this.base + target, { ...init, method });
    const contentType = response.headers.get("content-type") ?? "";
    const text = await response.text();
    const body: unknown = contentType.startsWith("application/json") ? JSON.parse(text) : text;
    this.seen({ operationId, route, method: method.toLowerCase(), status: response.status, contentType, body });
    if (!response.ok) throw new Error(`${operationId} answered ${response.status}: ${text}`);
    return body as T;
  }
}

// Calls every function of the plugin once, and one that fails; throws when an
// answer is not what the board should say.
export async function callEveryFunction(client: PartyDemoClient): Promise<void> {
  const created: Party = await client.createParty({ name: "Launch", privacy: "FriendsOnly" });
  const id = created.id;
  const fetched: Party = await client.getParty({ id });
  if (fetched.name !== "Launch") throw new Error(`GetParty answered ${fetched.name}`);
  const joined: Party = await client.addMember({ id, member: "ada" }, { role: "host" });
  if (joined.members.length !== 1 || joined.members[0].role !== "host") throw new Error("AddMember kept no member");
  const found: Party[] = await client.listParties({ privacy: "FriendsOnly", nameContains: "Lau", minMembers: 1 });
  if (!found.some((party) => party.id === id)) throw new Error("ListParties missed the party");
  const card: string = await client.getInvitation({ id });
  if (!card.includes("Launch")) throw new Error(`GetInvitation answered ${card}`);
  const summary: RequestSummary = await client.describeRequest();
  if (summary.path !== "/request") throw new Error(`DescribeRequest saw ${summary.path}`);
  const removed: Party = await client.deleteParty({ id });
  if (removed.id !== id) throw new Error("DeleteParty answered another party");
  const gone = await client.getParty({ id }).then(() => false, () => true);
  if (!gone) throw new Error("GetParty still found the deleted party");
}
