// The page's file server: what a request names outside its folder, or names
// badly, is refused and the server goes on; it answers on 127.0.0.1 only.
//   node serve_test.js
'use strict';
const assert = require('assert');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { test } = require('node:test');
const { start } = require('./serve');

// A folder to serve, and beside it one whose name begins the same.
function makeFolders() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmorix-serve-'));
  const root = path.join(top, 'site');
  fs.mkdirSync(root);
  fs.mkdirSync(path.join(root, 'sub'));
  fs.writeFileSync(path.join(root, 'index.html'), 'the page');
  fs.writeFileSync(path.join(root, 'sub', 'a.js'), 'inside');
  fs.mkdirSync(path.join(top, 'site-other'));
  fs.writeFileSync(path.join(top, 'site-other', 'secret.txt'), 'secret');
  fs.writeFileSync(path.join(top, 'secret.txt'), 'secret');
  fs.writeFileSync(path.join(top, 'index.html'), 'the secret parent page');
  return { top, root };
}

// One request as the bytes a client sent, never reworded by a library.
function rawGet(port, target) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => {
      socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
    });
    let answer = '';
    socket.setEncoding('latin1');
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('end', () => {
      const status = Number(answer.split(' ')[1]);
      resolve({ status, body: answer.slice(answer.indexOf('\r\n\r\n') + 4) });
    });
    socket.on('error', reject);
  });
}

test('the server answers on 127.0.0.1 only', async () => {
  const { root } = makeFolders();
  const server = await start(root, 0);
  try {
    assert.strictEqual(server.address().address, '127.0.0.1');
  } finally {
    server.close();
  }
});

test('what is outside the folder or badly named is refused, and the server goes on', async () => {
  const { root } = makeFolders();
  const server = await start(root, 0);
  const port = server.address().port;
  const cases = [
    // target, status, what
    ['/', 200, 'the page'],
    ['/sub/a.js', 200, 'inside'],
    ['/sub/../index.html', 200, 'the page'],
    ['/%', 400, 'a lone percent'],
    ['/%00', 400, 'a zero byte'],
    ['/%E0%A4%A', 400, 'a cut sequence'],
    ['/%ff', 400, 'not UTF-8'],
    ['/..%2fsite-other/secret.txt', 403, 'a sibling whose name begins like the root'],
    ['/..%2f..%2fsecret.txt', 403, 'two levels up'],
    ['/..%2f/', 403, 'the parent folder itself, for its index.html'],
    ['/..%2f', 403, 'the parent folder itself'],
    ['/%2e%2e/secret.txt', 404, 'up, encoded: the address itself stays at the root'],
  ];
  try {
    for (const [target, status, what] of cases) {
      const answer = await rawGet(port, target);
      assert.strictEqual(answer.status, status, `${target}: ${what}`);
      if (status !== 200) assert.ok(!answer.body.includes('secret'), `${target}: ${what}`);
      // Still there after each.
      assert.strictEqual((await rawGet(port, '/')).status, 200, `after ${target}`);
    }
  } finally {
    server.close();
  }
});

test('a pipe, a device or a folder in the folder is not served, and never holds the server up', { timeout: 10000 }, async () => {
  const { root } = makeFolders();
  const { execFileSync } = require('child_process');
  execFileSync('mkfifo', [path.join(root, 'pipe.js')]);
  fs.symlinkSync('/dev/zero', path.join(root, 'zero.data'));
  const server = await start(root, 0);
  const port = server.address().port;
  try {
    // More of them at once than node has threads to read files with.
    const answers = await Promise.all([...Array(8)].map((_, i) => rawGet(port, i % 2 ? '/pipe.js' : '/zero.data')));
    for (const answer of answers) assert.strictEqual(answer.status, 404);
    assert.strictEqual((await rawGet(port, '/sub')).status, 404, 'a folder');
    assert.strictEqual((await rawGet(port, '/')).body, 'the page');
  } finally {
    server.close();
  }
});
