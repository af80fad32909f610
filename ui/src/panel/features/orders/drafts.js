// The open orders' dialog drafts, each begun anew as its dialog opens (actions.js, settle.js):
// the order it is for, what the dialog offers, and what the cashier typed or chose in it.

import { declareDraft } from '../../../app/drafts.js';

// A discount on the order (`itemIndex` -1) or on one of its lines: its type and value as typed.
declareDraft('discount', { order: null, itemIndex: -1, type: 'percent', value: '' });

// The settlement: the method, a mixed payment's parts and the customer's credit.
declareDraft('settle', {
  order: null,
  method: 'cash',
  cash: '',
  card: '',
  transfer: '',
  credit: 0,
});

// A line (or the order) taken away: how many, why, and a settled order's refund card.
declareDraft('trash', {
  order: null,
  itemIndex: -1,
  qty: 1,
  reason: '',
  cardNumber: '',
  cardFirst: '',
  cardLast: '',
});

// The order given to a member of staff: those offered, the one chosen, and whether the list is
// still being read.
declareDraft('assign', { order: null, staff: [], selected: null, loading: false });

// The pager number as typed.
declareDraft('pager', { order: null, value: '' });
