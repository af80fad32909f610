// Small readers of panel data shared by the panel's views: the staff list from a server answer
// and the local menu in the panel's own item form.

function firstPresent(entry, keys, fallback) {
  for (const key of keys) {
    if (entry[key] !== undefined && entry[key] !== null) return entry[key];
  }
  return fallback;
}

// {id, name, role} per staff entry, in input order, skipping ids below 1, empty names and
// repeated ids. Only an absent or null member passes on to the next key: a `user_id` of 0
// skips the entry even when its `id` is 7.
export function normalizeStaff(answer) {
  let list = null;
  if (Array.isArray(answer)) list = answer;
  else if (answer && Array.isArray(answer.staff)) list = answer.staff;
  if (!list) return [];
  const seen = new Set();
  const out = [];
  for (const entry of list) {
    if (!entry || typeof entry !== 'object') continue;
    const id = Number(firstPresent(entry, ['user_id', 'id', 'staff_id'], 0));
    const name = String(firstPresent(entry, ['display_name', 'user_name', 'name'], '')).trim();
    const role = String(firstPresent(entry, ['role_name', 'role'], '')).trim();
    if (!(id >= 1) || name === '' || seen.has(id)) continue;
    seen.add(id);
    out.push({ id, name, role });
  }
  return out;
}

// The local menu's items (MenuItem records) reduced to the members the panel's menu reads.
export function menuItemsFromLocal(items) {
  if (!Array.isArray(items)) return [];
  return items.map((item) => ({
    id: item?.id,
    name: item?.name,
    category: item?.category,
    price: item?.price,
    is_active: item?.is_active,
    version: item?.version,
  }));
}
