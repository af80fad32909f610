// A second register at the test server: a plain client of the server that signs in as a cashier
// of its own on a device of its own and pushes sync operations on the server's current version
// of an order, as another register would (the kitchen's tablet marking an order ready included),
// or records a pending order of its own. pushingDevice(session, { username, password }) signs it
// in; each change gives the push's result.
let operations = 0;

async function serverOrder(session, uuid) {
  return (await session.server.control('orders')).orders.find((o) => o.client_uuid === uuid);
}

export async function pushingDevice(session, { username = 'sara', password = 'pw' } = {}) {
  const base = `${session.server.url}/api/v1/pos`;
  const post = async (path, body, token = null) => {
    const response = await fetch(`${base}${path}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json',
                 ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: JSON.stringify(body),
    });
    const answer = await response.json();
    if (!answer.success) throw new Error(`${path}: ${JSON.stringify(answer)}`);
    return answer.data;
  };
  const { token } = await post('/auth/login',
    { username, password, device_uuid: 'second-device-0001' });
  // One operation of `type` on the order's current version, its payload besides those two.
  const push = async (type, uuid, members) => {
    const { version } = await serverOrder(session, uuid);
    operations += 1;
    const operation = {
      client_uuid: `00000000-0000-4000-9000-${String(operations).padStart(12, '0')}`,
      type,
      payload: { local_uuid: uuid, base_version: version, ...members },
      base_version: version,
      client_created_at: new Date().toISOString(),
    };
    const { results } = await post('/sync/push', { operations: [operation] }, token);
    return results[0];
  };
  const price = async (name) => (await session.command('menu')).find((i) => i.name === name).price;
  // Lines ([name, quantity] each) as an order's items, at the menu's price.
  const itemsOf = async (lines) => {
    const items = [];
    for (const [name, qty] of lines) {
      items.push({ category: '', name, price: await price(name), qty, subcategory: '' });
    }
    return items;
  };
  return {
    // Records a pending order of its own with these lines; gives its client uuid.
    async create(lines) {
      const items = await itemsOf(lines);
      operations += 1;
      const uuid = `00000000-0000-4000-a000-${String(operations).padStart(12, '0')}`;
      const total = items.reduce((sum, item) => sum + item.price * item.qty, 0);
      const { results } = await post('/sync/push', { operations: [{
        client_uuid: uuid,
        type: 'order.create',
        payload: { local_uuid: uuid, items, total, status: 'pending', table: '' },
        client_created_at: new Date().toISOString(),
      }] }, token);
      if (results[0]?.status !== 'synced') throw new Error(`order.create: ${JSON.stringify(results[0])}`);
      return uuid;
    },
    // Replaces the order's lines ([name, quantity] each, at the menu's price).
    async update(uuid, lines) {
      return push('order.update', uuid, { items: await itemsOf(lines) });
    },
    // Moves the order to `status`.
    status: (uuid, status) => push('order.status', uuid, { status }),
  };
}
