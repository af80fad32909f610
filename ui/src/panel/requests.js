// The relay's requests as controller methods, for the accounting section's requests
// (accounting_requests.js), which still reach the server through the controller. Every request
// is a POST of a JSON object to a relative path; the features send theirs through
// shared/relay.js.

import { request, requestList, formRequest } from './shared/relay.js';

export const requestMethods = {
  request(path, body = {}) {
    return request(path, body);
  },

  requestList(path, body = {}) {
    return requestList(path, body);
  },

  formRequest(path, body, image = null) {
    return formRequest(path, body, image);
  },
};
