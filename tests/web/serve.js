// A static file server for the built page, on 127.0.0.1 only.
//   node serve.js DIR [PORT]   prints "listening PORT" once it is ready
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png'
};

function serve(root, request, response) {
  const url = new URL(request.url, 'http://127.0.0.1');
  let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
  if (!file.startsWith(root)) {
    response.writeHead(403).end();
    return;
  }
  if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
  fs.readFile(file, (error, bytes) => {
    if (error) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': bytes.length,
      'Cache-Control': 'no-store'
    });
    response.end(bytes);
  });
}

// Resolves with the listening server; port 0 picks a free one.
function start(dir, port) {
  const root = path.resolve(dir);
  return new Promise((resolve, reject) => {
    const server = http.createServer((request, response) => serve(root, request, response));
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (require.main === module) {
  start(process.argv[2] || '.', Number(process.argv[3] || 0)).then((server) => console.log('listening ' + server.address().port));
}

module.exports = { start };
