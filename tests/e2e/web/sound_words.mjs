// The soundtrack's words as the browser tests compare them: a 16-bit stereo WAV read into
// interleaved words, and the figures that set one render of a block beside another.
import { readFileSync, writeFileSync } from 'node:fs';

// The interleaved words of a 16-bit PCM stereo WAV file at 44100 Hz.
export function readWavWords(path) {
  const file = readFileSync(path);
  if (file.toString('latin1', 0, 4) !== 'RIFF' || file.toString('latin1', 8, 12) !== 'WAVE') {
    throw new Error(`${path} is no WAV file`);
  }
  let format = null;
  for (let at = 12; at + 8 <= file.length;) {
    const id = file.toString('latin1', at, at + 4), size = file.readUInt32LE(at + 4), body = at + 8;
    if (id === 'fmt ') {
      format = { tag: file.readUInt16LE(body), channels: file.readUInt16LE(body + 2),
                 rate: file.readUInt32LE(body + 4), bits: file.readUInt16LE(body + 14) };
    } else if (id === 'data') {
      if (!format || format.tag !== 1 || format.channels !== 2 || format.rate !== 44100 || format.bits !== 16) {
        throw new Error(`${path} is not 16-bit stereo PCM at 44100 Hz: ${JSON.stringify(format)}`);
      }
      const words = new Int16Array(size / 2);
      for (let i = 0; i < words.length; ++i) words[i] = file.readInt16LE(body + 2 * i);
      return words;
    }
    at = body + size + (size & 1);
  }
  throw new Error(`${path} holds no data chunk`);
}

// Interleaved stereo words as a 16-bit PCM WAV file at 44100 Hz.
export function writeWavWords(path, words) {
  const header = Buffer.alloc(44);
  header.write('RIFF', 0, 'latin1');
  header.writeUInt32LE(36 + 2 * words.length, 4);
  header.write('WAVEfmt ', 8, 'latin1');
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(2, 22);
  header.writeUInt32LE(44100, 24);
  header.writeUInt32LE(44100 * 4, 28);
  header.writeUInt16LE(4, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36, 'latin1');
  header.writeUInt32LE(2 * words.length, 40);
  const body = Buffer.alloc(2 * words.length);
  for (let i = 0; i < words.length; ++i) body.writeInt16LE(words[i], 2 * i);
  writeFileSync(path, Buffer.concat([header, body]));
}

// The words of one block as the page's probe hands them over (base64 of little-endian words).
export function wordsFromBase64(text) {
  const bytes = Buffer.from(text, 'base64');
  const words = new Int16Array(bytes.length / 2);
  for (let i = 0; i < words.length; ++i) words[i] = bytes.readInt16LE(2 * i);
  return words;
}

const decibels = (meanSquare) => (meanSquare > 0 ? 10 * Math.log10(meanSquare) : -Infinity);

// Word by word: the largest difference in steps and the difference's RMS in dBFS.
export function wordDifference(a, b) {
  if (a.length !== b.length) throw new Error(`${a.length} words against ${b.length}`);
  let largest = 0, squares = 0;
  for (let i = 0; i < a.length; ++i) {
    const d = a[i] - b[i];
    if (Math.abs(d) > largest) largest = Math.abs(d);
    squares += (d / 32768) * (d / 32768);
  }
  return { largest, rmsDb: decibels(squares / a.length) };
}

// Per channel (left, right): the level (RMS in dBFS) of `a` and of `b`, and the correlation
// coefficient of `a` with `b` (0 when either is constant).
export function channelLikeness(a, b) {
  if (a.length !== b.length) throw new Error(`${a.length} words against ${b.length}`);
  const frames = a.length / 2;
  return [0, 1].map((channel) => {
    let sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (let i = channel; i < a.length; i += 2) {
      const x = a[i] / 32768, y = b[i] / 32768;
      sa += x; sb += y; saa += x * x; sbb += y * y; sab += x * y;
    }
    const va = saa - (sa * sa) / frames, vb = sbb - (sb * sb) / frames;
    const correlation = va > 0 && vb > 0 ? (sab - (sa * sb) / frames) / Math.sqrt(va * vb) : 0;
    return { levelA: decibels(saa / frames), levelB: decibels(sbb / frames), correlation };
  });
}

// `words` with the right channel silent.
export function withoutRightChannel(words) {
  const out = Int16Array.from(words);
  for (let i = 1; i < out.length; i += 2) out[i] = 0;
  return out;
}
