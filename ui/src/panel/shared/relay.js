// The panel's one way to its server: the native side's relay. Every request is a POST of a JSON
// object to a relative path, and the answer is the server's data value as it is; a failure
// rejects with the command layer's error value. Each feature's requests module builds its paths
// and bodies on these.

import { commands } from '../../core/commands.js';
import { listOf } from '../../core/values.js';

export function request(path, body = {}) {
  return commands.panelRequest('POST', path, body);
}

// A list answer, or an empty list for an answer that is no list.
export async function requestList(path, body = {}) {
  return listOf(await request(path, body));
}

// A request with a picture: the body's members as form fields beside the picture.
export function formRequest(path, body, image = null) {
  return commands.panelFormRequest(path, body, image);
}
