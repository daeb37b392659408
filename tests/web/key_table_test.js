// Holds the page's keyboard to the desktop's: keys.js, run in node against
// the key table and the words the PC's own bios_word gave for every key
// with every modifier when the page was built (build-web/key_words.json).
//   node key_table_test.js BUILD_DIR/site DATA_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { test, check, finish } = require('./harness');

const built = path.join(path.resolve(process.argv[2]), '..');
const keysScript = path.join(__dirname, '..', '..', 'backends', 'web', 'page', 'keys.js');

// keys.js in a sandbox with the page's key table, its keydown listener
// caught, and what it queues for the game kept.
function loadKeys() {
  const listeners = {};
  const queued = [];
  const sandbox = {
    window: { addEventListener: (type, fn) => { listeners[type] = fn; } },
    pelmorix: {},
    pelmorixPage: { startSound() {}, queue: (kind, a, b) => queued.push([kind, a, b]) }
  };
  vm.createContext(sandbox);
  vm.runInContext(fs.readFileSync(path.join(built, 'key_table.js'), 'utf8'), sandbox);
  vm.runInContext(fs.readFileSync(keysScript, 'utf8'), sandbox);
  // A key press as the browser hands it over; whether the page took it.
  const press = (code, key, mods = {}) => {
    let prevented = false;
    queued.length = 0;
    listeners.keydown({
      code, key, shiftKey: !!mods.shift, ctrlKey: !!mods.ctrl, altKey: !!mods.alt, metaKey: !!mods.meta,
      target: { tagName: 'CANVAS' }, preventDefault: () => { prevented = true; }
    });
    return { prevented, words: queued.map((e) => e[1]) };
  };
  return { sandbox, press };
}

async function main() {
  const { sandbox, press } = loadKeys();

  await test('every key with every modifier gives the word the PC gives', async () => {
    const cases = JSON.parse(fs.readFileSync(path.join(built, 'key_words.json'), 'utf8'));
    check(cases.length > 0, 'key_words.json holds no key');
    const wrong = [];
    for (const c of cases) {
      const word = sandbox.pelmorixPage.biosWord({
        code: c.code, key: c.key, shiftKey: !!c.shift, ctrlKey: !!c.ctrl, altKey: !!c.alt, metaKey: false
      });
      if (word !== c.word) wrong.push(`${c.shift ? 'Shift+' : ''}${c.ctrl ? 'Ctrl+' : ''}${c.alt ? 'Alt+' : ''}` +
        `${c.code} typing ${JSON.stringify(c.key)}: ${word}, the PC ${c.word}`);
    }
    check(!wrong.length, `${wrong.length} of ${cases.length} differ: ${wrong.slice(0, 5).join('; ')}`);
    const codes = sandbox.pelmorixKeys.map((row) => row[0]);
    check(new Set(codes).size === codes.length, 'a key has two rows in the table');
  });

  // The keys the two hosts once read differently, with what the BIOS
  // stores for them, and the keys the browser keeps (Tab moves between the
  // page's controls; Shift+Tab's word, 15 << 8, is held to the PC's above).
  await test('Ctrl with letters and F-keys, Alt with digits give the BIOS words; the browser keeps its own', async () => {
    const taken = [
      ['Ctrl+H', 'KeyH', 'h', { ctrl: true }, 8],
      ['Ctrl+M', 'KeyM', 'm', { ctrl: true }, 13],
      ['Ctrl+Shift+A', 'KeyA', 'A', { ctrl: true, shift: true }, 1],
      ['Ctrl+F4', 'F4', 'F4', { ctrl: true }, 97 << 8],
      ['Ctrl+F10', 'F10', 'F10', { ctrl: true }, 103 << 8],
      ['Alt+1', 'Digit1', '1', { alt: true }, 120 << 8],
      ['Alt+=', 'Equal', '=', { alt: true }, 131 << 8],
      ['Alt+F10', 'F10', 'F10', { alt: true }, 113 << 8],
      ['Q on a French layout', 'KeyA', 'q', {}, 113],
      ['keypad 8 with Num Lock', 'Numpad8', '8', {}, 56],
      ['keypad 8 without', 'Numpad8', 'ArrowUp', {}, 72 << 8],
      // Events without a place (a phone's keyboard, the page's own tests)
      // count by what they type or their name.
      ['a without a place', '', 'a', {}, 97],
      ['Q without a place', '', 'Q', { shift: true }, 81],
      ['Escape without a place', '', 'Escape', {}, 27],
      ['ArrowUp without a place', '', 'ArrowUp', {}, 72 << 8]
    ];
    for (const [name, code, key, mods, word] of taken) {
      const got = press(code, key, mods);
      check(got.prevented && got.words.length === 1 && got.words[0] === word,
        `${name}: ${JSON.stringify(got)}, not the word ${word}`);
    }
    const left = [
      ['Tab', 'Tab', 'Tab', {}], ['Shift+Tab', 'Tab', 'Tab', { shift: true }], ['F5', 'F5', 'F5', {}], ['Ctrl+R', 'KeyR', 'r', { ctrl: true }], ['Ctrl+Shift+I', 'KeyI', 'I', { ctrl: true, shift: true }],
      ['Meta+A', 'KeyA', 'a', { meta: true }], ['F11', 'F11', 'F11', {}], ['F12', 'F12', 'F12', {}],
      ['Ctrl+Up', 'ArrowUp', 'ArrowUp', { ctrl: true }], ['F5 without a place', '', 'F5', {}], ['Ctrl+=', 'Equal', '=', { ctrl: true }], ['Shift alone', 'ShiftLeft', 'Shift', { shift: true }]
    ];
    for (const [name, code, key, mods] of left) {
      const got = press(code, key, mods);
      check(!got.prevented && !got.words.length, `${name} was taken from the browser: ${JSON.stringify(got)}`);
    }
  });

}

finish(main);
