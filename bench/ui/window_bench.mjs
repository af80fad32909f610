// The render bench's rows in the real WebKitGTK window: the cashier program's own start, run by
// the window runner under a private Xvfb display, with the test server's panel fixture (every
// control active). The runner plays one flow: the steps of bench_plan.mjs marked for the window
// (the sign-in, the open orders tab with 100 and with 300 orders, the order form with a menu of
// 500 items), each as one flow step that runs the same page code as the Chromium driver; the
// table is printed in the same form. Its own rows type into the expense form through the X
// server's keyboard, a six-digit amount beside letters in the description, then the same amount
// into a panel dialog's field, each key timed to the frame that shows it (goal: 16 ms, one frame,
// on a machine that is not busy). The window serves the front end built into the program, so
// rebuild the release tree after a front-end change. Not a test; run it by hand:
//   ZELKOR_WINDOW_RUNNER=build/release/tests/app/zelkor-pos-window-runner \
//   ZELKOR_TEST_SERVER=build/release/tests/support/zelkor-test-server node bench/ui/window_bench.mjs
// ROUNDS, HEAVY_ROUNDS, ACTION_BUDGET_MS and ONLY as for render_bench.mjs.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startTestServer } from '../../tests/browser/support/harness.mjs';
import { STEPS, pageCall, row, table, loadNote } from './bench_plan.mjs';

const runner = process.env.ZELKOR_WINDOW_RUNNER;
if (!runner) throw new Error('ZELKOR_WINDOW_RUNNER must name the zelkor-pos-window-runner program');
const only = new RegExp(process.env.ONLY || '.');

// A private X display: Xvfb picks a free display number and writes it on the descriptor given.
function startDisplay() {
  return new Promise((resolve, reject) => {
    const child = spawn(
      '/usr/bin/Xvfb',
      ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] },
    );
    let text = '';
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`Xvfb exited early (${code})`)));
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (!text.includes('\n')) return;
      child.removeAllListeners('exit');
      resolve({ name: `:${text.trim()}`, child });
    });
  });
}

function stop(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

// Plays the flow in the window runner and answers its report.
function play(flow, home, env) {
  const flowFile = path.join(home, 'flow.js');
  const reportFile = path.join(home, 'report.json');
  writeFileSync(flowFile, flow);
  return new Promise((resolve, reject) => {
    const child = spawn(
      runner,
      ['--flow', flowFile, '--report', reportFile, '--step-timeout', '1800'],
      { env, stdio: ['ignore', 'ignore', 'inherit'] },
    );
    child.on('error', reject);
    child.on('exit', (code) => {
      try {
        resolve({ code, report: JSON.parse(readFileSync(reportFile, 'utf8')) });
      } catch (error) {
        reject(new Error(`the window runner ended with ${code} and no report: ${error.message}`));
      }
    });
  });
}

const steps = STEPS.filter(
  (step) => step.window && (step.what === undefined || only.test(step.what)),
);
console.log(`render bench, WebKitGTK window; ${await loadNote()}`);
const home = mkdtempSync(path.join(tmpdir(), 'zelkor-window-bench-'));
let display = null;
let server = null;
try {
  display = await startDisplay();
  server = await startTestServer({ panel: 'all_active', controlled: true });
  for (const sub of ['data', 'config', 'cache', 'runtime', 'home']) {
    mkdirSync(path.join(home, sub), { recursive: true, mode: 0o700 });
  }
  const env = {
    DISPLAY: display.name,
    HOME: path.join(home, 'home'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_RUNTIME_DIR: path.join(home, 'runtime'),
    NO_AT_BRIDGE: '1',
    GDK_BACKEND: 'x11',
    PATH: '/usr/bin:/bin',
    // No print service: nothing here prints, and nothing may reach the machine's queues.
    CUPS_SERVER: path.join(home, 'no-print-service.sock'),
    ZELKOR_POS_API_BASE: server.url,
  };
  for (const step of steps) if (step.before) await step.before(server);
  const flow = steps.map((step) => `return await ${pageCall(step.call)};`).join('\n//@step\n');
  const { code, report } = await play(flow, home, env);
  if (report.step_error) throw new Error(`the flow failed: ${report.step_error}`);
  if (code !== 0) throw new Error(`the window runner ended with ${code}`);
  const rows = [];
  steps.forEach((step, i) => {
    if (step.what !== undefined) rows.push(row(step, report.steps[i]));
  });
  console.log(table(rows));
  if (report.console_errors.length > 0) {
    console.log(`console errors: ${JSON.stringify(report.console_errors)}`);
  }
  console.log(`after the run: ${await loadNote()}`);
} finally {
  await server?.stop();
  await stop(display?.child);
  rmSync(home, { recursive: true, force: true });
}
