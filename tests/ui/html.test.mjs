// Markup built through `html`: hostile values in text and in every attribute position stay
// inside the element they were put in and never add an attribute or a tag.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { html, raw, escapeHtml } from '../../ui/src/core/html.js';

// The start tags of a fragment with their attribute names, read the way an HTML tokenizer
// reads them (quoted and unquoted values).
function startTags(markup) {
  const tags = [];
  const tagRe = /<([a-zA-Z][^\s/>]*)((?:\s+[^\s"'>/=]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'=<>`]+))?)*)\s*\/?>/g;
  for (const [, name, attrs] of markup.matchAll(tagRe)) {
    const names = [...attrs.matchAll(/\s+([^\s"'>/=]+)(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'=<>`]+))?/g)]
      .map((m) => m[1]);
    tags.push([name, names]);
  }
  return tags;
}

const HOSTILE = [
  `x" onclick="y`,
  `x' onclick='y`,
  `x onclick=y`,
  `"><img src=x onerror=alert(1)>`,
  `</span><script>alert(1)</script>`,
  `&quot; onmouseover=&quot;z`,
  `a\tb\nc`,
];

test('escapeHtml replaces the five characters', () => {
  assert.equal(escapeHtml(`<a href="x">'&'</a>`), '&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;');
  assert.equal(escapeHtml(null), '');
  assert.equal(escapeHtml(12), '12');
});

test('hostile values in text, quoted and unquoted attributes add no attribute and no tag', () => {
  for (const value of HOSTILE) {
    const markup = String(html`<div class="card ${value}" title='${value}' data-id=${value}><span>${value}</span></div>`);
    assert.deepEqual(startTags(markup), [['div', ['class', 'title', 'data-id']], ['span', []]], markup);
    assert.ok(!markup.includes('<img') && !markup.includes('<script'), markup);
  }
  assert.equal(
    String(html`<b data-x=${'a b'}>${'<i>'}</b>`),
    '<b data-x="a b">&lt;i&gt;</b>',
  );
});

test('a bare value inside a tag may only be an attribute name, raw markup or nothing', () => {
  const busy = (on) => String(html`<button type="button" ${on ? 'disabled' : ''}>ok</button>`);
  assert.equal(busy(true), '<button type="button" disabled>ok</button>');
  assert.equal(busy(false), '<button type="button" >ok</button>');
  assert.equal(String(html`<input ${null} ${false} ${['required', 'checked']}>`), '<input   required checked>');
  assert.equal(String(html`<td ${raw('colspan="2"')}>`), '<td colspan="2">');
  for (const value of [`x onclick=y`, `onclick="y"`, 5, {}]) {
    assert.throws(() => html`<p ${value}>`, TypeError, String(value));
  }
});

test('nesting, arrays and empty values', () => {
  const rows = ['a&b', '<c>'].map((t) => html`<li>${t}</li>`);
  assert.equal(String(html`<ul>${rows}</ul>`), '<ul><li>a&amp;b</li><li>&lt;c&gt;</li></ul>');
  assert.equal(String(html`<p>${null}${undefined}${false}${0}${true}</p>`), '<p>0true</p>');
  assert.equal(String(html`<p>${raw('<svg></svg>')}${[raw('<i></i>'), '<b>']}</p>`),
               '<p><svg></svg><i></i>&lt;b&gt;</p>');
  assert.equal(String(raw(null)), '');
  // A template's literal text is never escaped, and the same call site reads alike each time.
  const site = (v) => String(html`<a title="${v}">${v}</a>`);
  assert.equal(site('"'), '<a title="&quot;">&quot;</a>');
  assert.equal(site("'"), '<a title="&#39;">&#39;</a>');
  // Results join with text like strings.
  assert.equal(`${html`<i>${'x'}</i>`}!`, '<i>x</i>!');
  assert.equal(html`<i></i>`.text, '<i></i>');
});

test('a template laid out one element per line gives the markup of its one-line form', () => {
  const label = 'مبلغ';
  const busy = 'disabled';
  const cases = [
    [
      html`
        <label>
          ${label}
          <input
            name="amount"
            ${busy}
          >
        </label>
      `,
      html`<label>${label}<input name="amount" ${busy}></label>`,
    ],
    // Between words a line break reads as one space; inside a quoted value it stays.
    [html`<p>
      two
      words
    </p>`, html`<p>two words</p>`],
    [html`<p title="a
b">${label}  ${label}</p>`, html`<p title="a\nb">${label}  ${label}</p>`],
    // Blanks without a line break are the page's own and stay.
    [html`<b>${label}</b> <i>${label}</i>`, html`<b>${label}</b> <i>${label}</i>`],
  ];
  for (const [laidOut, oneLine] of cases) assert.equal(String(laidOut), String(oneLine));
});
