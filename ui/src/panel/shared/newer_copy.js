// A record's form whose save was stopped because another device changed a field she changed too
// (write_kinds.js mergedFields): the form takes the newer copy in every member she left as it
// opened and keeps what she typed, and from then on the newer copy is what the form opened on,
// so that her next press is judged on it — her knowing choice. The menu item editor does the same
// with its own texts.
//
// Pure functions over plain values (a form's members as its draft holds them).

const same = (a, b) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

// A copy of a form's members, to tell later what she changed since.
export const valuesCopy = (values) => JSON.parse(JSON.stringify(values ?? {}));

// Puts `fresh` (the newer copy, as the form's members) into `values` (the form's draft, or what
// a send took from it) wherever `values` still holds what the form opened with (`opened`). Gives
// what the form now stands on: a copy of `fresh`.
export function takeNewerCopy(values, opened, fresh) {
  for (const member of Object.keys(fresh ?? {})) {
    if (member in values && same(values[member], opened?.[member])) {
      values[member] = valuesCopy({ v: fresh[member] }).v;
    }
  }
  return valuesCopy(fresh);
}
