// The payroll entry dialog's starting draft: the amount each type starts with, the month it
// counts for, and which types each capability may book.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { payrollMethods, payrollTypeAllowed } from '../../ui/src/panel/accounting/payroll.js';

// 1403/01/10, 11:30 in Tehran.
const NOW = Date.UTC(2024, 2, 29, 8, 0, 0);

function panelWith(rows, { caps = ['payrollManage', 'payrollAdvance'], period = '' } = {}) {
  return {
    ...payrollMethods,
    accPayroll: { types: { base: 'Base', advance: 'Advance', salary: 'Salary' }, rows },
    accPayrollPeriod: period,
    accPayrollDraft: null,
    modal: null,
    accCap(capability) { return caps.includes(capability); },
    accNow: () => NOW,
    rerender() {},
  };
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
    const panel = panelWith([row]);
    panel.accOpenPayroll(1, type);
    assert.equal(panel.modal, 'acc-payroll');
    assert.deepEqual(panel.accPayrollDraft,
                     { staffId: 1, type, amount, date: '1403/01/10', period: '1403/01', note: '' },
                     `${type} ${JSON.stringify(row)}`);
  }
});

test('the chosen month, a missing type and a type the user may not book', () => {
  const chosen = panelWith([{ staff_id: 4 }], { period: '1402/12' });
  chosen.accOpenPayroll('4', '');
  assert.deepEqual([chosen.accPayrollDraft.type, chosen.accPayrollDraft.period], ['base', '1402/12']);

  const advanceOnly = panelWith([{ staff_id: 4 }], { caps: ['payrollAdvance'] });
  advanceOnly.accOpenPayroll(4, '');
  assert.equal(advanceOnly.accPayrollDraft.type, 'advance');
  advanceOnly.accPayrollDraft = null;
  advanceOnly.modal = null;
  advanceOnly.accOpenPayroll(4, 'base');
  assert.deepEqual([advanceOnly.accPayrollDraft, advanceOnly.modal], [null, null]);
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
    const panel = { accCap: (c) => caps.includes(c) };
    assert.equal(payrollTypeAllowed(panel, type), allowed, `${type} ${caps}`);
  }
});
