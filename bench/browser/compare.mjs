// Times the library's week (week_sampler) against the JavaScript calendar's week (week.html in
// headless Chromium) in one run, for each count of items in the week: "next week" (the week
// shown changes and is painted) and "first frame" (a new view of the week, painted). The
// samples of the two sides alternate (library first, then browser first, and so on), so that
// both meet the same load; each side's median and their ratio are printed.
//
//   node compare.mjs --sampler PATH --calendar PATH --work DIR [--counts 100,1000,10000]
//                    [--samples 30,20,7] [--warmup 4] [--chromium chromium] [--screenshot DIR]
//
// --screenshot writes the browser's week of each count, as first shown, to DIR/week-N.png and
// the library's to DIR/week-N-library.png.
// Exits non-zero with a message when a side fails.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { once } from 'node:events';
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { loadavg, cpus } from 'node:os';

function options() {
  const o = { counts: '100,1000,10000', samples: '30,20,7', chromium: 'chromium', warmup: '4' };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || argv[i + 1] === undefined) throw new Error('bad argument ' + argv[i]);
    o[argv[i].slice(2)] = argv[i + 1];
  }
  for (const need of ['sampler', 'calendar', 'work'])
    if (!o[need]) throw new Error('--' + need + ' is needed');
  o.counts = o.counts.split(',').map(Number);
  const samples = o.samples.split(',').map(Number);
  o.samples = o.counts.map((_, i) => samples[Math.min(i, samples.length - 1)]);
  o.warmup = Number(o.warmup);
  const whole = (x, least) => Number.isInteger(x) && x >= least;
  if (!o.counts.every(x => whole(x, 1)) || !o.samples.every(x => whole(x, 1)) || !whole(o.warmup, 0))
    throw new Error('--counts and --samples take positive whole numbers, --warmup a whole number');
  return o;
}

// The library's side: one week_sampler process for a count, a command a line.
class Sampler {
  constructor(path, count) {
    this.proc = spawn(path, [String(count)], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.lines = createInterface({ input: this.proc.stdout })[Symbol.asyncIterator]();
    this.exited = once(this.proc, 'exit').then(([code]) => { throw new Error('week_sampler ended (' + code + ')'); });
  }
  async line() {
    const r = await Promise.race([this.lines.next(), this.exited]);
    if (r.done) throw new Error('week_sampler closed its output');
    if (r.value.startsWith('error')) throw new Error('week_sampler: ' + r.value);
    return r.value;
  }
  async ask(command) {
    this.proc.stdin.write(command + '\n');
    return this.line();
  }
  async sample(command) { return Number(await this.ask(command)); }
  async close() {
    this.exited.catch(() => {});
    this.proc.stdin.end('quit\n');
    await once(this.proc, 'exit');
  }
}

// The browser's side: Chromium headless, spoken to over its debugging pipe (fd 3 in, fd 4 out,
// messages ended by a zero byte).
class Browser {
  constructor(chromium, profile) {
    this.proc = spawn(chromium, [
      '--headless', '--remote-debugging-pipe', '--no-sandbox', '--no-first-run', '--no-default-browser-check',
      '--user-data-dir=' + profile, '--window-size=1920,1080', '--hide-scrollbars', '--mute-audio',
      // Frames as soon as they are ready, not at the display's rate: a paint is not held back to
      // the next sixtieth of a second.
      '--disable-frame-rate-limit', '--disable-gpu-vsync',
      '--allow-file-access-from-files', 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    this.next = 1;
    this.pending = new Map();
    let buffer = Buffer.alloc(0);
    this.proc.stdio[4].on('data', chunk => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end; (end = buffer.indexOf(0)) >= 0; buffer = buffer.subarray(end + 1)) {
        const message = JSON.parse(buffer.subarray(0, end).toString());
        const waiting = this.pending.get(message.id);
        if (!waiting) continue;
        this.pending.delete(message.id);
        if (message.error) waiting.reject(new Error(JSON.stringify(message.error)));
        else waiting.resolve(message.result);
      }
    });
    this.stderr = '';
    this.proc.stderr.on('data', d => { this.stderr = (this.stderr + d).slice(-4000); });
    this.proc.on('exit', code => {
      for (const w of this.pending.values()) w.reject(new Error('chromium ended (' + code + '): ' + this.stderr));
      this.pending.clear();
    });
  }
  send(method, params = {}, sessionId = this.session) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
  async open() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' }, null);
    ({ sessionId: this.session } = await this.send('Target.attachToTarget', { targetId, flatten: true }, null));
    await this.send('Emulation.setDeviceMetricsOverride', { width: 1920, height: 1080, deviceScaleFactor: 1, mobile: false });
  }
  // The value of a page expression, awaited; a thrown error becomes this promise's error.
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error('page: ' + (r.exceptionDetails.exception?.description ?? r.exceptionDetails.text));
    return r.result.value;
  }
  async load(url) {
    await this.send('Page.navigate', { url });
    // The page's script may not have run yet: wait for its promise to exist.
    for (let i = 0; i < 200; ++i) {
      if (await this.evaluate('typeof window.weekReady !== "undefined"')) return this.evaluate('window.weekReady');
      await new Promise(r => setTimeout(r, 50));
    }
    throw new Error('the page did not start: ' + url);
  }
  async close() {
    await this.send('Browser.close', {}, null).catch(() => {});
    if (this.proc.exitCode === null) await once(this.proc, 'exit');
  }
}

// A pause between samples: whatever a side left running in the background dies down.
const settle = () => new Promise(r => setTimeout(r, 20));
// The Q quantile of Xs, between the two nearest samples.
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (s.length - 1) * q, lo = Math.floor(at);
  return lo + 1 < s.length ? s[lo] + (s[lo + 1] - s[lo]) * (at - lo) : s[lo];
};
const median = xs => quantile(xs, 0.5);
const spread = xs => `${quantile(xs, 0.25).toFixed(2)}..${quantile(xs, 0.75).toFixed(2)}`;
const load = () => loadavg().map(x => x.toFixed(2)).join(' ');

async function main() {
  const o = options();
  const here = fileURLToPath(new URL('.', import.meta.url));
  const page = pathToFileURL(resolve(here, 'week.html'));
  const browser = new Browser(o.chromium, resolve(o.work, 'profile'));
  const rows = [];
  console.log(`cpus ${cpus().length}, load average at start ${load()}`);
  try {
    await browser.open();
    for (const [k, count] of o.counts.entries()) {
      const sampler = new Sampler(o.sampler, count);
      try {
        await sampler.line();  // ready
        const events = resolve(o.work, `events-${count}.js`);
        await sampler.ask('events ' + events);
        const url = new URL(page);
        url.searchParams.set('cal', pathToFileURL(resolve(o.calendar)).href);
        url.searchParams.set('events', pathToFileURL(events).href);
        const shown = await browser.load(url.href);
        if (shown === 0) throw new Error('the calendar shows no item of the week');
        if (o.screenshot) {
          const { data } = await browser.send('Page.captureScreenshot', { format: 'png' });
          writeFileSync(resolve(o.screenshot, `week-${count}.png`), Buffer.from(data, 'base64'));
          await sampler.ask('picture ' + resolve(o.screenshot, `week-${count}-library.png`));
        }
        for (const [name, command, fn] of [['next week', 'next', 'weekNext'], ['first frame', 'first', 'weekFirst']]) {
          for (let i = 0; i < o.warmup; ++i) {
            await sampler.sample(command);
            await browser.evaluate(fn + '()');
          }
          const lib = [], web = [];
          for (let i = 0; i < o.samples[k]; ++i) {
            const libSample = async () => { await settle(); lib.push(await sampler.sample(command)); };
            const webSample = async () => { await settle(); web.push(await browser.evaluate(fn + '()')); };
            if (i % 2 === 0) {
              await libSample();
              await webSample();
            } else {
              await webSample();
              await libSample();
            }
          }
          const l = median(lib), w = median(web);
          rows.push({ count, name, samples: lib.length, l, w, ratio: w / l, paired: median(web.map((x, j) => x / lib[j])) });
          const r = rows.at(-1);
          console.log(`  N=${count} ${name}: library ${l.toFixed(2)} ms (quartiles ${spread(lib)}), ` +
                      `browser ${w.toFixed(2)} ms (${spread(web)}), ${r.ratio.toFixed(1)}x (load ${load()})`);
        }
      } finally {
        await sampler.close();
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`load average at end ${load()}`);
  console.log('');
  console.log('items  case         samples  library ms  browser ms  browser/library  median of pairs');
  for (const r of rows)
    console.log(`${String(r.count).padStart(5)}  ${r.name.padEnd(11)}  ${String(r.samples).padStart(7)}  ${r.l.toFixed(2).padStart(10)}  ${r.w.toFixed(2).padStart(10)}  ${(r.ratio.toFixed(1) + 'x').padStart(15)}  ${(r.paired.toFixed(1) + 'x').padStart(15)}`);
}

main().catch(e => {
  console.error('bench-browser: ' + (e.message ?? e));
  process.exit(1);
});
