// The work session's server paths.

import { request, read } from '../../shared/relay.js';
import { isRecord } from '../../../core/values.js';

export const WORK_ACTIONS = Object.freeze(['start', 'pause', 'resume', 'end']);

export const workRequests = {
  fetchWorkPanel() {
    return read('/work/panel');
  },

  // The register's own heartbeat, sent again on its own schedule: it only says the session is
  // alive, so it goes unguarded like a read.
  postWorkHeartbeat(active) {
    return read('/work/heartbeat', { active: active ? 1 : 0 });
  },

  // `body` counts for "start" only (role and position); the other actions send an empty body.
  postWorkAction(action, body = {}, write = null) {
    if (!WORK_ACTIONS.includes(action)) {
      return Promise.reject({ message: String(action), code: 'validation' });
    }
    return request(`/work/${action}`, action === 'start' && isRecord(body) ? body : {}, write);
  },
};
