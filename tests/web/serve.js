// A static file server for the built page, for trying it on this machine:
// it listens on 127.0.0.1 only and serves nothing outside its folder. It sends
// brotli or gzip where the browser asks for them (made once a file and kept),
// and an ETag, so that a browser's check for a newer copy costs one short
// answer.
//   node serve.js DIR [PORT]   prints "listening PORT" once it is ready
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png'
};
// PNG is compressed already.
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest']);

// The encoding to send: brotli before gzip, each only when the browser takes it.
function chooseEncoding(accepted) {
  const offered = new Map();
  for (const part of (accepted || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    offered.set(name, q ? Number(q.slice(2)) : 1);
  }
  for (const name of ['br', 'gzip']) if (offered.get(name) > 0) return name;
  return 'identity';
}

const packed = new Map();  // file and encoding -> { stamp, bytes }

function encode(file, stat, raw, encoding) {
  const key = file + '\0' + encoding;
  const stamp = stat.mtimeMs + ':' + stat.size;
  const kept = packed.get(key);
  if (kept && kept.stamp === stamp) return kept.bytes;
  const bytes = encoding === 'br'
    ? zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                               [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length } })
    : zlib.gzipSync(raw, { level: 9 });
  packed.set(key, { stamp, bytes });
  return bytes;
}

// The file a request names under root, or null when it names none there: a
// path is inside only when its whole first components are root's (a sibling
// folder whose name begins like root's is outside).
function fileUnder(root, pathname) {
  let decoded;
  try {
    decoded = decodeURIComponent(pathname);
  } catch (error) {
    return undefined;  // badly encoded
  }
  if (decoded.includes('\0')) return undefined;
  const file = path.resolve(root, '.' + path.posix.sep + decoded);
  const inside = path.relative(root, file);
  if (inside === '' ) return file;
  if (inside === '..' || inside.startsWith('..' + path.sep) || path.isAbsolute(inside)) return null;
  return file;
}

function serve(root, options, request, response) {
  let url;
  try {
    url = new URL(request.url, 'http://127.0.0.1');
  } catch (error) {
    url = null;
  }
  let file = url ? fileUnder(root, url.pathname) : undefined;
  if (file === undefined) {
    response.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request');
    return;
  }
  if (file === null) {
    response.writeHead(403).end();
    return;
  }
  if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
  const notFound = () => response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
  // Opened without waiting, and served only when it is a regular file: a
  // pipe would hold one of the few threads that read files until somebody
  // wrote into it, and a device may never end.
  fs.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOCTTY, (openError, fd) => {
    if (openError) {
      notFound();
      return;
    }
    const done = (answer) => fs.close(fd, () => answer());
    fs.fstat(fd, (statError, stat) => {
      if (statError || !stat.isFile()) {
        done(notFound);
        return;
      }
      fs.readFile(fd, (error, raw) => {
        if (error) {
          done(notFound);
          return;
        }
        done(() => answer(file, stat, raw));
      });
    });
  });

  function answer(file, stat, raw) {
    const ext = path.extname(file);
    const encoding = options.compress && compressible.has(ext)
      ? chooseEncoding(request.headers['accept-encoding']) : 'identity';
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}-${encoding}"`;
    const headers = {
      'Content-Type': types[ext] || 'application/octet-stream',
      'Cache-Control': options.compress ? 'no-cache' : 'no-store',
      Vary: 'Accept-Encoding'
    };
    if (options.compress) headers.ETag = tag;
    if (options.compress && request.headers['if-none-match'] === tag) {
      response.writeHead(304, headers).end();
      return;
    }
    const body = encoding === 'identity' ? raw : encode(file, stat, raw, encoding);
    if (encoding !== 'identity') headers['Content-Encoding'] = encoding;
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  }
}

// Resolves with the listening server; port 0 picks a free one. With
// { compress: false } it serves as a plain static server without
// compression or validators does (to compare with).
function start(dir, port, options = { compress: true }) {
  const root = path.resolve(dir);
  return new Promise((resolve, reject) => {
    const server = http.createServer((request, response) => serve(root, options, request, response));
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (require.main === module) {
  start(process.argv[2] || '.', Number(process.argv[3] || 0)).then((server) => console.log('listening ' + server.address().port));
}

module.exports = { start, chooseEncoding, fileUnder };
