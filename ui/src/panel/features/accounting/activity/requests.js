// The activity log's server path: one page of the business's log under the log's filters.

import { read } from '../../../shared/relay.js';
import { asciiDigits } from '../../../../core/digits.js';
import { text } from '../../../../core/values.js';

const numberOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

export const activityRequests = {
  // What was typed to search by goes to the server in the ASCII digits it stores and matches.
  fetchActivity({ group, userId, from, to, q, page } = {}) {
    return read('/activity-log', {
      group: text(group),
      user_id: numberOf(userId),
      from: text(from),
      to: text(to),
      q: asciiDigits(text(q)),
      page: numberOf(page) || 1,
    });
  },
};
