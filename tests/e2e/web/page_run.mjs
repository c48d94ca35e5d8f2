// One run of the web page in headless Chromium, against the desktop build's pictures:
//   node page_run.mjs --chromium PATH --url URL --render PATH --work DIR
// The launcher shows the desktop's lists and defaults; "Offend!" (640*480, no FSAA, muted so
// that the loading is short) shows the loading screen, then frames timed by the audio clock;
// Space holds the clock and the sound's count, Left, Right and Home seek; pictures at three
// times of each scene, taken paused, match the headless desktop renders of the same times
// (--pictures compare, with --angle gl-egl: ANGLE on this machine's Mesa) within a tolerance
// that rounding passes and the picture of another time or a black one does not, or
// (--pictures plausible, on SwiftShader, whose sine gives the hash other values) are
// pictures that change with the time; paused, the page's probe synthesizes two sound blocks,
// set beside the desktop tool's words for them; Escape ends the run.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { Browser, waitFor } from './devtools_pipe.mjs';
import { readPng, writePng } from './png_pixels.mjs';
import {
  channelLikeness, readWavWords, withoutRightChannel, wordDifference, wordsFromBase64, writeWavWords,
} from './sound_words.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (i % 2 === 0 ? [...pairs, [arg.replace(/^--/, ''), all[i + 1]]] : pairs), []));
args.pictures ??= 'compare';
for (const name of ['chromium', 'url', 'render', 'work']) {
  if (!args[name]) throw new Error(`page_run.mjs: --${name} is required`);
}
mkdirSync(args.work, { recursive: true });

const failures = [];
function check(condition, what) {
  console.log(`${condition ? 'ok  ' : 'FAIL'} ${what}`);
  if (!condition) failures.push(what);
}

// The desktop launcher's lists and selections (host/launcher_logic.h).
const expectedLists = {
  'control-5': { selected: 2, options: ['1920*1080', '1600*900', '1280*720', '960*540', '1600*1200', '1280*960', '1024*768', '800*600', '640*480'] },
  'control-8': { selected: 5, options: ['1x (None)', '4x', '9x', '16x', '25x', '36x'] },
  'control-9': { selected: 2, options: ['128x128 px', '256x256 px', '512x512 px', '1024x1024 px'] },
  'control-10': { selected: 0, options: ['Leaf', 'Vortex Scene', 'Fractal'] },
};
const width = 640, height = 480;
// Three times in each scene (Leaf from 0, Vortex from 28.2, Fractal from 70), reached by
// seeking from 0 in steps of 5 s.
// On SwiftShader (about one frame per second here) one time in each scene.
const pictureTimes = args.pictures === 'plausible' ? [15, 50, 85] : [5, 15, 25, 35, 50, 65, 75, 85, 95];

// The mean of the channels' differences (0-255) and the share of pixels where some channel
// differs by more than 64; `webRgba` has its rows from the bottom (GL), `png` from the top.
function difference(webRgba, png) {
  let sum = 0, far = 0;
  for (let y = 0; y < height; ++y) {
    const webRow = (height - 1 - y) * width * 4, pngRow = y * width * 4;
    for (let x = 0; x < width; ++x) {
      let most = 0;
      for (let k = 0; k < 3; ++k) {
        const d = Math.abs(webRgba[webRow + x * 4 + k] - png.rgba[pngRow + x * 4 + k]);
        sum += d;
        if (d > most) most = d;
      }
      if (most > 64) ++far;
    }
  }
  return { mean: sum / (width * height * 3), farShare: far / (width * height) };
}
// ANGLE on llvmpipe against the desktop on llvmpipe: the same sine, so only rounding in
// the translated shaders differs (measured: mean 0.01, no pixel far).
const within = (d) => d.mean < 3 && d.farShare < 0.02;
// The standard deviation of the pixels' grey level.
function spread(rgba) {
  let sum = 0, squares = 0;
  for (let i = 0; i < width * height; ++i) {
    const grey = (rgba[i * 4] + rgba[i * 4 + 1] + rgba[i * 4 + 2]) / 3;
    sum += grey;
    squares += grey * grey;
  }
  const mean = sum / (width * height);
  return Math.sqrt(Math.max(0, squares / (width * height) - mean * mean));
}
// GL rows (from the bottom) as a PNG's (from the top), for difference().
function flipped(rgba) {
  const out = Buffer.alloc(rgba.length);
  for (let y = 0; y < height; ++y) rgba.copy(out, y * width * 4, (height - 1 - y) * width * 4, (height - y) * width * 4);
  return { rgba: out };
}
const show = (d) => `mean ${d.mean.toFixed(2)}, ${(100 * d.farShare).toFixed(2)} % far`;

// The sound: the page synthesizes two blocks of 128 x 128 frames (the run's block size) through
// its probe, set beside the desktop tool's words for the same frames. Measured per block
// against a render with the drum voices silenced: only the drums use the sine hash, and they
// sound in blocks 76 to 113 and 152 to 227 only (28.2 to 42.4 s and 56.5 to 84.7 s).
// Block 0 (the opening pad at -19 dBFS) has no hash: its words must match closely. ANGLE on
// llvmpipe gives the desktop's words exactly; SwiftShader's differ by at most 32 steps
// (difference RMS -82.9 dBFS) there, and more the later the block, with no hash either (the
// voices' phases grow with the time: 272 steps at block 5, some 11000 from block 30 on, a
// correlation of 0.95 to 0.97), so the close match is asked of the opening block only.
// Block 100 (37.15 s) has drums at -20 dBFS beside synths at -15 dBFS: where the hash gives
// other values (SwiftShader's sine) the noise differs, so its level and its correlation with
// the desktop's are checked (measured on SwiftShader: levels within 0.02 dB, correlation
// 0.96; on llvmpipe the same words). Silence, the next block and a lost channel fail both.
const hashFreeBlock = 0, drumBlock = 100, blockFrames = 128 * 128;
const showWords = (d) => `largest difference ${d.largest} steps, difference RMS ${d.rmsDb.toFixed(1)} dBFS`;
const wordsWithin = (d) => d.largest <= 128 && d.rmsDb <= -76;
const showLikeness = (l) => l.map((c, i) => `${i === 0 ? 'left' : 'right'} ${c.levelA.toFixed(2)} dB against `
    + `${c.levelB.toFixed(2)} dB, correlation ${c.correlation.toFixed(4)}`).join('; ');
const likenessWithin = (l) => l.every((c) => Math.abs(c.levelA - c.levelB) <= 0.5 && c.correlation >= 0.8);

// Blocks `first` and `first` + 1 as the desktop tool renders them.
function desktopBlocks(first) {
  const out = join(args.work, `desktop_blocks_${first}.wav`);
  execFileSync(args.render, ['soundtrack', '--block', '128', '--blocks', `${first}-${first + 1}`, '--out', out],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  const words = readWavWords(out);
  return [words.subarray(0, 2 * blockFrames), words.subarray(2 * blockFrames)];
}

function reference(time) {
  const out = join(args.work, `desktop_${time}.png`);
  execFileSync(args.render, ['frame', '--time', String(time), '--size', `${width}x${height}`, '--fsaa', '1', '--out', out],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  return readPng(out);
}

// ANGLE on SwiftShader (the default), or on the GL of this machine (gl-egl: Mesa's llvmpipe).
const angle = args.angle ?? 'swiftshader';
const soundBlocks = new Map();  // block: the page's words
const browser = new Browser(args.chromium, angle === 'swiftshader' ? [] : [`--use-angle=${angle}`, '--ignore-gpu-blocklist']);
try {
  const page = await browser.openPage();
  await page.send('Runtime.enable');
  await page.send('Page.navigate', { url: args.url });
  const state = () => page.evaluate('ombrePage.state()');
  await waitFor('the launcher', 60, async () => {
    try { return (await page.evaluate('ombrePage.phase')) === 'launcher' ? true : undefined; } catch (e) { return undefined; }
  });

  const lists = await page.evaluate(`Object.fromEntries([...document.querySelectorAll('select')].map(
      (s) => [s.id, { selected: s.selectedIndex, options: [...s.options].map((o) => o.textContent) }]))`);
  check(JSON.stringify(lists) === JSON.stringify(expectedLists), `launcher lists and defaults as on the desktop: ${JSON.stringify(lists)}`);
  check(await page.evaluate(`document.getElementById('control-7').textContent`) === 'Offend!', 'the button says "Offend!"');

  await page.evaluate(`(() => {
    const choose = (id, index) => { const s = document.getElementById(id); s.selectedIndex = index; s.dispatchEvent(new Event('change')); };
    choose('control-5', 8); choose('control-8', 0); choose('control-9', 0); choose('control-10', 0);
    document.querySelector('#control-6 input').click();
  })()`, true);
  check(await page.evaluate(`document.querySelector('#control-6 input').checked`) === true, 'Mute shows its mark');
  await page.evaluate(`document.getElementById('control-7').click()`, true);

  const started = await waitFor('the first frames', 150, async () => {
    const s = await state();
    if (s.phase === 'failed' || s.phase === 'ended') throw new Error(`the run stopped: ${JSON.stringify(s)}`);
    return s.phase === 'running' && s.clock > 0.5 ? s : undefined;
  });
  check(started.picturesWhileLoading > 0, `the loading screen was shown (${started.picturesWhileLoading} pictures)`);
  console.log(`load to playback: ${(started.loadMilliseconds / 1000).toFixed(1)} s`);
  check(started.audioState === 'running' && started.audioFramesPlayed > 0, `the sound plays (${started.audioState}, ${started.audioFramesPlayed} frames)`);
  const together = await page.evaluate('[Module._pageClock(), ombreAudio.framesPlayed() / 44100]');
  check(Math.abs(together[0] - together[1]) < 0.01, `the clock is the audio's count: ${together[0].toFixed(3)} s and ${together[1].toFixed(3)} s`);
  const canvas = await page.evaluate(`[document.getElementById('canvas').width, document.getElementById('canvas').height]`);
  check(canvas[0] === width && canvas[1] === height, `the canvas is the chosen size: ${canvas}`);

  // Space holds the clock and the sound's count.
  await page.press(' ', 'Space', 32);
  const held = await waitFor('the pause', 30, async () => { const s = await state(); return s.paused ? s : undefined; });
  const later = await waitFor('pictures in the pause', 60, async () => {
    const s = await state();
    return s.picturesShown >= held.picturesShown + 2 ? s : undefined;
  });
  check(later.clock === held.clock && later.audioFramesPlayed === held.audioFramesPlayed,
        `paused, the clock stands (${held.clock} then ${later.clock}) and so does the sound's count`);

  // The synthesizer's words for two blocks, taken paused; the probe leaves the run as it was.
  const probeStarted = Date.now();
  for (const block of [hashFreeBlock, drumBlock]) {
    const probe = await page.evaluate(`ombrePage.probeSoundBlock(${block})`);
    check(probe !== null && probe.frames === blockFrames,
          `the page synthesizes block ${block}: ${probe && probe.frames} frames in `
          + `${probe && (probe.milliseconds / 1000).toFixed(2)} s`);
    if (probe === null) continue;
    soundBlocks.set(block, wordsFromBase64(probe.words));
    // Kept beside the desktop's for a listen when a comparison fails.
    writeWavWords(join(args.work, `web_block_${block}.wav`), soundBlocks.get(block));
  }
  console.log(`the sound probe took ${((Date.now() - probeStarted) / 1000).toFixed(2)} s`);
  const afterProbe = await state();
  check(afterProbe.paused && afterProbe.clock === held.clock && afterProbe.audioFramesPlayed === held.audioFramesPlayed,
        `after the probe the run is still paused at ${afterProbe.clock} with the sound's count standing`);

  // Seeking, paused: Home to 0, then Right in steps of 5 s.
  // The clock once it reads `target`, or the last reading after 30 s.
  const clockAt = async (target) => {
    let last;
    try {
      await waitFor(`the clock at ${target}`, 30, async () => {
        last = await state();
        return Math.abs(last.clock - target) < 1e-6 ? last : undefined;
      });
    } catch (e) {
      // reported by the caller's check
    }
    return last.clock;
  };
  await page.press('Home', 'Home', 36);
  const home = await clockAt(0);
  check(home === 0, `Home seeks to 0 (${home})`);
  let at = 0;
  const pictures = [];
  for (const time of pictureTimes) {
    while (at < time) {
      await page.press('ArrowRight', 'ArrowRight', 39);
      at += 5;
      const reached = await clockAt(at);
      if (Math.abs(reached - at) > 1e-6) throw new Error(`Right did not seek to ${at} s (${reached})`);
    }
    const picture = await page.evaluate('ombrePage.capture()');
    check(Math.abs(picture.clock - time) < 1e-6, `picture at ${time} s drawn at clock ${picture.clock}`);
    const rgba = Buffer.from(picture.rgba, 'base64');
    pictures.push({ time, rgba });
    // Kept beside the desktop's for a look when a comparison fails (rows turned top down).
    writePng(join(args.work, `web_${time}.png`), width, height, flipped(rgba).rgba);
  }
  await page.press('ArrowLeft', 'ArrowLeft', 37);
  const back = await clockAt(at - 5);
  check(Math.abs(back - (at - 5)) < 1e-6, `Left seeks back 5 s (${at} to ${back})`);

  // Space again: the clock goes on.
  await page.press(' ', 'Space', 32);
  const going = await waitFor('the clock going on', 60, async () => {
    const s = await state();
    return !s.paused && s.clock > at - 5 + 0.2 ? s : undefined;
  });
  check(going.clock > at - 5, `resumed, the clock goes on (${going.clock.toFixed(2)} s)`);
  const fps = await page.evaluate('ombrePage.framesPerSecond(5)');
  console.log(`frames per second (Fractal, ${width}x${height}, no FSAA): ${fps.toFixed(2)}`);

  const log = (await state()).log;
  check(!log.some((line) => /compile failed|link failed|fatal/.test(line)), `no failed compile or link in the page's log${log.length ? ':\n' + log.join('\n') : ''}`);

  await page.press('Escape', 'Escape', 27);
  const ended = await waitFor('the end', 30, async () => { const s = await state(); return s.phase === 'ended' ? s : undefined; });
  check(ended.exitCode === 0, `Escape ends the run with 0 (${ended.exitCode})`);

  // The pictures against the desktop's.
  const references = new Map(args.pictures === 'plausible' ? [] : pictureTimes.map((time) => [time, reference(time)]));
  const black = { rgba: Buffer.alloc(width * height * 4) };
  let previous = null;
  for (const { time, rgba } of pictures) {
    if (args.pictures === 'plausible') {
      // SwiftShader's sine is not llvmpipe's: the hash picks other shapes, so the picture
      // only has to be one (not flat) and another than the last.
      check(spread(rgba) > 10, `picture at ${time} s is not flat (spread ${spread(rgba).toFixed(1)})`);
      if (previous !== null) {
        const moved = difference(rgba, flipped(previous));
        check(moved.mean > 5, `picture at ${time} s differs from the one before: ${show(moved)}`);
      }
      previous = rgba;
      continue;
    }
    const same = difference(rgba, references.get(time));
    check(within(same), `picture at ${time} s matches the desktop's: ${show(same)}`);
    const other = pictureTimes[(pictureTimes.indexOf(time) + 1) % pictureTimes.length];
    const off = difference(rgba, references.get(other));
    check(!within(off), `picture at ${time} s differs from the desktop's at ${other} s: ${show(off)}`);
    check(!within(difference(black.rgba, references.get(time))), `a black picture does not pass for ${time} s`);
  }

  // The page's sound against the desktop's, and what must not pass for it.
  const silence = new Int16Array(2 * blockFrames);
  if (soundBlocks.has(hashFreeBlock)) {
    const web = soundBlocks.get(hashFreeBlock);
    const [desktop, next] = desktopBlocks(hashFreeBlock);
    const same = wordDifference(web, desktop);
    check(wordsWithin(same), `block ${hashFreeBlock} (no hash) matches the desktop's: ${showWords(same)}`);
    for (const [what, words] of [['silence', silence], [`the desktop's block ${hashFreeBlock + 1}`, next],
                                 ['the page\'s block without its right channel', withoutRightChannel(web)]]) {
      const off = wordDifference(words, desktop);
      check(!wordsWithin(off), `${what} does not pass for block ${hashFreeBlock}: ${showWords(off)}`);
    }
  }
  if (soundBlocks.has(drumBlock)) {
    const web = soundBlocks.get(drumBlock);
    const [desktop, next] = desktopBlocks(drumBlock);
    const words = wordDifference(web, desktop);
    const like = channelLikeness(web, desktop);
    check(likenessWithin(like),
          `block ${drumBlock} (drums) is like the desktop's: ${showLikeness(like)} (${showWords(words)})`);
    for (const [what, other] of [['silence', silence], [`the desktop's block ${drumBlock + 1}`, next],
                                 ['the page\'s block without its right channel', withoutRightChannel(web)]]) {
      const off = channelLikeness(other, desktop);
      check(!likenessWithin(off), `${what} does not pass for block ${drumBlock}: ${showLikeness(off)}`);
    }
  }
} catch (error) {
  failures.push(error.message);
  console.log(`FAIL ${error.stack}`);
} finally {
  await browser.close();
}
if (failures.length > 0) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('every check passed');
