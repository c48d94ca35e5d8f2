// The web page's timings in headless Chromium: load to first frame (with the soundtrack
// synthesized, or muted) and frames per second in each scene while playing.
//   node benchmarks/web/page_timings.mjs --url URL [--angle swiftshader|gl-egl]
//        [--resolution INDEX] [--sfx INDEX] [--mute 1] [--chromium PATH]
// The indices are those of the launcher's lists (resolution 8 is 640*480; FSAA is 1x).
import { Browser, waitFor } from '../../tests/e2e/web/devtools_pipe.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (i % 2 === 0 ? [...pairs, [arg.replace(/^--/, ''), all[i + 1]]] : pairs), []));
const angle = args.angle ?? 'swiftshader';
const browser = new Browser(args.chromium ?? '/usr/bin/chromium',
                            angle === 'swiftshader' ? [] : [`--use-angle=${angle}`, '--ignore-gpu-blocklist']);
try {
  const page = await browser.openPage();
  await page.send('Page.navigate', { url: args.url });
  await waitFor('the launcher', 60, async () => {
    try { return (await page.evaluate('ombrePage.phase')) === 'launcher' ? true : undefined; } catch (e) { return undefined; }
  });
  await page.evaluate(`(() => {
    const choose = (id, index) => { const s = document.getElementById(id); s.selectedIndex = index; s.dispatchEvent(new Event('change')); };
    choose('control-5', ${Number(args.resolution ?? 8)}); choose('control-8', 0); choose('control-9', ${Number(args.sfx ?? 2)});
    if (${args.mute === '1'}) document.querySelector('#control-6 input').click();
  })()`, true);
  const clicked = Date.now();
  await page.evaluate(`document.getElementById('control-7').click()`, true);
  const first = await waitFor('the first frame', 1800, async () => {
    const s = await page.evaluate('({phase: ombrePage.phase, first: ombrePage.firstPictureAt, load: ombrePage.loadingStartedAt})');
    if (s.phase === 'failed') throw new Error('the run failed');
    return s.first > 0 ? s : undefined;
  });
  const size = await page.evaluate(`[document.getElementById('canvas').width, document.getElementById('canvas').height]`);
  console.log(`${angle}, ${size[0]}x${size[1]}, FSAA 1x, ${args.mute === '1' ? 'muted' : 'synthesized'}: ` +
              `"Offend!" to first frame ${((first.first - first.load) / 1000).toFixed(1)} s ` +
              `(${((Date.now() - clicked) / 1000).toFixed(1)} s by the driver's clock)`);
  // Each scene played for 8 s; the rate over its last 6 s.
  for (const [name, seeks] of [['Leaf', 1], ['Vortex', 7], ['Fractal', 15]]) {
    await page.press('Home', 'Home', 36);
    for (let i = 0; i < seeks; ++i) await page.press('ArrowRight', 'ArrowRight', 39);
    const from = await page.evaluate('ombrePage.picturesShown');
    const start = Date.now();
    await waitFor(`8 s of ${name}`, 120, async () => (Date.now() - start > 8000 ? true : undefined));
    const fps = await page.evaluate('ombrePage.framesPerSecond(6)');
    const shown = (await page.evaluate('ombrePage.picturesShown')) - from;
    console.log(`  ${name}: ${fps.toFixed(2)} frames per second (${shown} pictures in 8 s)`);
  }
} finally {
  await browser.close();
}
