// Reads the game's picture archive: entries of a 12-byte name, a 32-bit
// little-endian length and an IFF picture, one ByteRun1-packed byte a pixel.
'use strict';
const fs = require('fs');

function findTag(bytes, tag, from) {
  for (let i = from; i + 4 <= bytes.length; i++)
    if (bytes[i] === tag.charCodeAt(0) && bytes[i + 1] === tag.charCodeAt(1) &&
        bytes[i + 2] === tag.charCodeAt(2) && bytes[i + 3] === tag.charCodeAt(3)) return i + 4;
  return -1;
}

// { pixels: Uint8Array(64000), palette: [768 values 0..63] }
function decodePicture(bytes) {
  const cmap = findTag(bytes, 'CMAP', 0);
  if (cmap < 0) throw new Error('no CMAP');
  const palette = Array.from(bytes.subarray(cmap + 4, cmap + 4 + 768), (v) => v >> 2);
  const body = findTag(bytes, 'BODY', cmap + 4 + 768);
  if (body < 0) throw new Error('no BODY');
  const pixels = new Uint8Array(64000);
  let p = body + 4, n = 0;
  while (n < 64000 && p < bytes.length) {
    const control = bytes[p++];
    if (control < 128) {
      for (let k = 0; k <= control && n < 64000; k++) pixels[n++] = bytes[p++];
    } else if (control > 128) {
      const v = bytes[p++];
      for (let k = 0; k < 257 - control && n < 64000; k++) pixels[n++] = v;
    }
  }
  return { pixels, palette };
}

// A Map from entry name to its decoded picture.
function readArchive(file) {
  const bytes = fs.readFileSync(file);
  const pictures = new Map();
  for (let at = 0; at + 16 <= bytes.length;) {
    const field = bytes.subarray(at, at + 12);
    const end = field.indexOf(0);
    const name = field.subarray(0, end < 0 ? 12 : end).toString('latin1');
    const length = bytes.readInt32LE(at + 12);
    const data = bytes.subarray(at + 16, at + 16 + length);
    pictures.set(name, decodePicture(data));
    at += 16 + length;
  }
  return pictures;
}

module.exports = { readArchive, decodePicture };
