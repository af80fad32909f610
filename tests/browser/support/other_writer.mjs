// A table of panel writes with a second device writing first: each case opens its dialog or form
// (typing what she types), has the other device change the record, presses, and checks how many
// requests of its path went and what the server holds and she was told. The case gives its write
// path (`path`, else `kind` when that is the path, or `ctx.path` set while it opens), and may
// give session options and a reason to skip; `ctx` carries the session and what the case found
// while opening to its later steps.
//
// otherWriterCases(cases, title, shot) declares one test per case, titled `title(case)`, its
// screenshots named `shot(case, n)`.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { quiet } from './harness.mjs';
import { openPanelSession, panelFlow, requestsTo, secondDevice } from './panel_session.mjs';
import { writeKindOf } from '../../../ui/src/panel/shared/write_kinds.js';

export function otherWriterCases(cases, title, shot) {
  for (const [n, c] of cases.entries()) {
    test(title(c), { skip: c.skip }, async () => {
      const session = await openPanelSession('all_active', c.options ?? {});
      const { page, server } = session;
      const flow = panelFlow(session);
      flow.page = page;
      const ctx = { session };
      try {
        const device = await secondDevice(server);
        await c.open(flow, server, ctx);
        const path = ctx.path ?? c.path ?? c.kind;
        assert.ok(writeKindOf(path), `${path} is a write kind of the guard`);
        await c.change(device, server, ctx);
        ctx.before = (await requestsTo(server, path)).length;
        await c.press(flow);
        await quiet(page);
        assert.equal((await requestsTo(server, path)).length - ctx.before, c.sent);
        await c.held(server, flow, ctx);
        await session.screenshots(shot(c, n));
        assert.deepEqual(session.consoleErrors, []);
      } finally {
        await session.stop();
      }
    });
  }
}
