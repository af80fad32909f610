// The close while online with the exit preference "ask": the choice dialog reads the day's
// server-backup allowance from the server, the cashier presses "پشتیبان‌گیری و خروج" and the
// progress dialog shows while the server makes its snapshot. The run is played with
// --close-by-request: the window goes once the snapshot has answered.
const CHECKING = 'در حال بررسی سهمیهٔ پشتیبان روزانه…';
await signIn();
await waitFor('#line-form');
await desktop.close();
const choice = await waitFor('dialog[data-exit-dialog="choice"][open]');
const quota = choice.querySelector('#exit-quota');
await waitFor(() => quota.textContent !== CHECKING);
const backup = choice.querySelector('#exit-choice-backup');
const seen = {quota: quota.textContent, backup_enabled: !backup.disabled};
if (backup.disabled) {
  // Nothing to try: the register leaves without a backup, so the run ends.
  click('#exit-choice-skip');
  return seen;
}
backup.focus();
await desktop.press('Return');
const progress = await waitFor('dialog[data-exit-dialog="progress"][open]');
seen.progress = progress.querySelector('h2')?.textContent ?? null;
seen.choice_gone = document.querySelector('dialog[data-exit-dialog="choice"]') === null;
return seen;
