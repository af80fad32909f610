// The payroll entry dialog's starting draft: the amount each type starts with, the month it
// counts for, and which types each capability may book.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PayrollSection } from '../../ui/src/panel/features/accounting/payroll/index.js';
import { payrollTypeAllowed } from '../../ui/src/panel/features/accounting/payroll/board.js';

// 1403/01/10, 11:30 in Tehran.
const NOW = Date.UTC(2024, 2, 29, 8, 0, 0);

// The payroll of a section whose panel only keeps the open dialog's key.
function payrollWith(rows, { caps = ['payrollManage', 'payrollAdvance'], period = '' } = {}) {
  const panel = { modal: null, rerender() {} };
  const payroll = new PayrollSection({ panel, can: (capability) => caps.includes(capability), now: () => NOW });
  payroll.answer = { types: { base: 'Base', advance: 'Advance', salary: 'Salary' }, rows };
  payroll.period = period;
  return payroll;
}

test('starting amounts by type', () => {
  const cases = [
    // row, type, amount as the dialog's field shows it: grouped like the amounts around it
    [{ staff_id: 1, base: 0, plan_salary: 20000000 }, 'base', '۲۰,۰۰۰,۰۰۰'],
    [{ staff_id: 1, base: 18000000, plan_salary: 20000000 }, 'base', '۱۸,۰۰۰,۰۰۰'],
    [{ staff_id: 1, base: 0, plan_salary: 0 }, 'base', '۰'],
    [{ staff_id: 1, remaining: 13000000 }, 'salary', '۱۳,۰۰۰,۰۰۰'],
    [{ staff_id: 1, remaining: 0 }, 'salary', ''],
    [{ staff_id: 1, remaining: -500 }, 'salary', ''],
    [{ staff_id: 1, remaining: 13000000, base: 5 }, 'advance', ''],
  ];
  for (const [row, type, amount] of cases) {
    const payroll = payrollWith([row]);
    payroll.open(1, type);
    assert.equal(payroll.panel.modal, 'acc-payroll');
    assert.deepEqual(payroll.draft,
                     { staffId: 1, type, amount, date: '1403/01/10', period: '1403/01', note: '' },
                     `${type} ${JSON.stringify(row)}`);
  }
});

test('the chosen month, a missing type and a type the user may not book', () => {
  const chosen = payrollWith([{ staff_id: 4 }], { period: '1402/12' });
  chosen.open('4', '');
  assert.deepEqual([chosen.draft.type, chosen.draft.period], ['base', '1402/12']);

  const advanceOnly = payrollWith([{ staff_id: 4 }], { caps: ['payrollAdvance'] });
  advanceOnly.open(4, '');
  assert.equal(advanceOnly.draft.type, 'advance');
  advanceOnly.draft = null;
  advanceOnly.panel.modal = null;
  advanceOnly.open(4, 'base');
  assert.deepEqual([advanceOnly.draft, advanceOnly.panel.modal], [null, null]);
});

test('types by capability', () => {
  const cases = [
    ['advance', ['payrollAdvance'], true],
    ['on_account', ['payrollAdvance'], true],
    ['salary', ['payrollAdvance'], true],
    ['salary', ['payrollManage'], false],
    ['base', ['payrollManage'], true],
    ['bonus', ['payrollAdvance'], false],
    ['deduction', ['payrollManage'], true],
    ['', ['payrollManage'], true],
  ];
  for (const [type, caps, allowed] of cases) {
    const payroll = { accounting: { can: (c) => caps.includes(c) } };
    assert.equal(payrollTypeAllowed(payroll, type), allowed, `${type} ${caps}`);
  }
});
