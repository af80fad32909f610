// The panel's one busy guard and its refusals, shared by every feature's actions. The panel runs
// one action at a time: `busy` is the panel's (its buttons draw disabled while it is set), and a
// press while another action runs is dropped.

import { isRecord, listOf } from '../../core/values.js';

// Runs a busy-guarded action: nothing while another runs. The page is drawn when `busy` is set
// (the pressed button shows disabled at once) and again when it is cleared, whichever way the
// action ended: a dialog the action closed goes, a refused one shows its submit enabled again
// for the cashier to correct and retry.
export async function whileBusy(panel, action) {
  if (panel.busy) return false;
  panel.busy = true;
  panel.rerender();
  try {
    return await action();
  } finally {
    panel.busy = false;
    panel.rerender();
  }
}

// Shows why an action is not carried out; gives false, what a refused action returns.
export function refuse(panel, text) {
  panel.host?.toast?.(text, 'error');
  return false;
}

// Sends one request and shows `doneText` once it has been carried out; a failure is shown and
// gives false, so the caller runs its reloads only after a success.
export async function sendShowing(panel, send, doneText) {
  try {
    await send();
  } catch (error) {
    panel.fail(error);
    return false;
  }
  panel.host?.toast?.(doneText);
  return true;
}

// The text, then the answer's warnings, each on its own line.
export function withWarnings(text, answer) {
  const warnings = listOf(isRecord(answer) ? answer.warnings : null);
  return warnings.length > 0 ? `${text}\n${warnings.join('\n')}` : text;
}
