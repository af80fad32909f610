// The front end's module graph, read from the sources: no two modules import each other through
// any path, and the shared layer (core/), the receipt printer (print/) and the quick invoice's
// flow (invoice/) never reach up into the page's frame, its screens or the panel. The front end's
// twin of the native layer checks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SOURCES = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../ui/src');

// Every module a source names: static imports and re-exports, side-effect imports and dynamic
// imports with a literal path. Comments are dropped first so an example in prose counts nothing.
export function importedPaths(source) {
  const code = source.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:'"`])\/\/.*$/gm, '$1');
  const patterns = [
    /\b(?:import|export)\s[^;'"`]*?\bfrom\s*['"]([^'"]+)['"]/g,
    /\bimport\s*['"]([^'"]+)['"]/g,
    /\bimport\(\s*['"]([^'"]+)['"]\s*\)/g,
  ];
  const found = new Set();
  for (const pattern of patterns) {
    for (const match of code.matchAll(pattern)) found.add(match[1]);
  }
  return [...found];
}

// The graph of the tree under `root`: module (relative path) -> the relative modules it imports.
function readGraph(root) {
  const graph = new Map();
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (/\.m?js$/.test(entry.name)) {
        const targets = importedPaths(fs.readFileSync(full, 'utf8'))
          .filter((name) => name.startsWith('.'))
          .map((name) => path.relative(root, path.resolve(path.dirname(full), name)));
        graph.set(path.relative(root, full), targets);
      }
    }
  };
  walk(root);
  return graph;
}

// Every circle of the graph, one per strongly connected group of modules, each written as the
// path that closes it (a -> b -> a). Tarjan's algorithm, iterative so a deep graph cannot
// overflow the stack.
export function findCycles(graph) {
  const index = new Map();
  const low = new Map();
  const onStack = new Set();
  const stack = [];
  const groups = [];
  let next = 0;
  for (const start of graph.keys()) {
    if (index.has(start)) continue;
    const work = [[start, 0]];
    index.set(start, next);
    low.set(start, next++);
    stack.push(start);
    onStack.add(start);
    while (work.length > 0) {
      const frame = work[work.length - 1];
      const [node, at] = frame;
      const targets = graph.get(node) ?? [];
      if (at < targets.length) {
        frame[1] += 1;
        const target = targets[at];
        if (!index.has(target)) {
          index.set(target, next);
          low.set(target, next++);
          stack.push(target);
          onStack.add(target);
          work.push([target, 0]);
        } else if (onStack.has(target)) {
          low.set(node, Math.min(low.get(node), index.get(target)));
        }
        continue;
      }
      work.pop();
      if (work.length > 0) {
        const parent = work[work.length - 1][0];
        low.set(parent, Math.min(low.get(parent), low.get(node)));
      }
      if (low.get(node) === index.get(node)) {
        const group = [];
        let member;
        do {
          member = stack.pop();
          onStack.delete(member);
          group.push(member);
        } while (member !== node);
        const selfLoop = (graph.get(node) ?? []).includes(node);
        if (group.length > 1 || selfLoop) groups.push(cyclePath(graph, new Set(group), node));
      }
    }
  }
  return groups;
}

// One circle through `start` inside its group, by breadth-first search back to it.
function cyclePath(graph, group, start) {
  const cameFrom = new Map();
  const queue = [start];
  while (queue.length > 0) {
    const node = queue.shift();
    for (const target of graph.get(node) ?? []) {
      if (!group.has(target)) continue;
      if (target === start) {
        const trail = [node];
        while (trail[0] !== start) trail.unshift(cameFrom.get(trail[0]));
        return [...trail, start].join(' -> ');
      }
      if (!cameFrom.has(target) && target !== start) {
        cameFrom.set(target, node);
        queue.push(target);
      }
    }
  }
  return start;
}

// The top folder a module lives in ("core", "panel", …; "main.js" for the entry).
const layerOf = (module) => module.split(path.sep)[0];

// The layers each lower layer may import from; every other layer is above it.
const ALLOWED = {
  core: ['core'],
  print: ['core', 'print'],
  invoice: ['core', 'print', 'invoice'],
};

export function layerBreaches(graph) {
  const breaches = [];
  for (const [module, targets] of graph) {
    const allowed = ALLOWED[layerOf(module)];
    if (!allowed) continue;
    for (const target of targets) {
      if (!allowed.includes(layerOf(target))) breaches.push(`${module} -> ${target}`);
    }
  }
  return breaches;
}

test('the import reader finds every form of import and skips prose', () => {
  const source = [
    "import { a } from './a.js';",
    "import * as T from '../core/texts/b.js';",
    "export { c } from './c.js';",
    "export * from './d.js';",
    "import './e.js';",
    'const f = await import("./f.js");',
    'import {',
    '  g,',
    '  h,',
    "} from './g.js';",
    "// import { x } from './commented.js';",
    "/* import { y } from './block.js'; */",
    "const url = 'https://example.invalid/x.js'; // from './trailing.js'",
  ].join('\n');
  assert.deepEqual(importedPaths(source).sort(), [
    '../core/texts/b.js',
    './a.js',
    './c.js',
    './d.js',
    './e.js',
    './f.js',
    './g.js',
  ]);
});

test('a planted circle and a planted upward import are found', () => {
  const cases = [
    {
      name: 'no circle',
      graph: { 'panel/a.js': ['panel/b.js'], 'panel/b.js': ['core/c.js'], 'core/c.js': [] },
      cycles: [],
      breaches: [],
    },
    {
      name: 'two modules',
      graph: { 'panel/a.js': ['panel/b.js'], 'panel/b.js': ['panel/a.js'] },
      cycles: 1,
      breaches: [],
    },
    {
      name: 'a long circle beside a clean branch',
      graph: {
        'panel/a.js': ['panel/b.js', 'core/x.js'],
        'panel/b.js': ['panel/c.js'],
        'panel/c.js': ['panel/a.js'],
        'core/x.js': [],
      },
      cycles: 1,
      breaches: [],
    },
    {
      name: 'a module importing itself',
      graph: { 'app/a.js': ['app/a.js'] },
      cycles: 1,
      breaches: [],
    },
    {
      name: 'core reaching into the panel and the frame',
      graph: {
        'core/a.js': ['panel/b.js', 'app/c.js', 'core/d.js'],
        'panel/b.js': [],
        'app/c.js': [],
        'core/d.js': [],
        'print/e.js': ['screens/f.js'],
        'screens/f.js': [],
      },
      cycles: [],
      breaches: ['core/a.js -> panel/b.js', 'core/a.js -> app/c.js', 'print/e.js -> screens/f.js'],
    },
    {
      name: 'the quick invoice\'s flow reaching into a screen, beside its allowed imports',
      graph: {
        'invoice/a.js': ['invoice/b.js', 'core/c.js', 'print/d.js', 'screens/e.js'],
        'invoice/b.js': [],
        'core/c.js': [],
        'print/d.js': [],
        'screens/e.js': ['invoice/a.js'],
      },
      cycles: 1,
      breaches: ['invoice/a.js -> screens/e.js'],
    },
  ];
  for (const c of cases) {
    const graph = new Map(Object.entries(c.graph));
    const cycles = findCycles(graph);
    if (typeof c.cycles === 'number') assert.equal(cycles.length, c.cycles, c.name);
    else assert.deepEqual(cycles, c.cycles, c.name);
    for (const cycle of cycles) {
      const steps = cycle.split(' -> ');
      assert.equal(steps[0], steps[steps.length - 1], `${c.name}: ${cycle} closes`);
    }
    assert.deepEqual(layerBreaches(graph), c.breaches, c.name);
  }
});

test('the front end has no import circle and its lower layers import nothing above them', () => {
  const graph = readGraph(SOURCES);
  assert.ok(graph.size > 50, `read ${graph.size} modules`);
  for (const [module, targets] of graph) {
    for (const target of targets) {
      assert.ok(graph.has(target), `${module} imports ${target}, which does not exist`);
    }
  }
  assert.deepEqual(findCycles(graph), []);
  assert.deepEqual(layerBreaches(graph), []);
});
