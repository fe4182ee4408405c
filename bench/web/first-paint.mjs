// First paint and load of one page in Debian's chromium under DevTools' "Slow 3G" (2,000 ms latency,
// 50,000 bytes/s each way, set through the DevTools protocol), a first and a repeated visit, in two
// modes in turn: "plain" asks for no compression and keeps nothing in the browser's cache (as the
// service answered before it sent gzip and validators), "gzip" is the browser as it comes.
//
//   node bench/web/first-paint.mjs URL [rounds]      (page_engine_bench ... gzip runs it)
// QN_THROUGHPUT (bytes/s, default 50000) sets a slower or faster line.

import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/e2e/package.json'));
const { chromium } = require('playwright-core');

const [address, roundsText = '3'] = process.argv.slice(2);
const rounds = Number(roundsText);
const throughput = Number(process.env.QN_THROUGHPUT || 50000);
const slow3g = { offline: false, latency: 2000, downloadThroughput: throughput, uploadThroughput: throughput };

async function visit(page) {
  const response = await page.goto(address, { waitUntil: 'load', timeout: 120000 });
  const timing = await page.evaluate(() => {
    const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-paint');
    const navigation = performance.getEntriesByType('navigation')[0];
    return { firstPaint: paint ? paint.startTime : NaN, load: navigation.loadEventEnd,
      transferred: performance.getEntriesByType('resource').reduce((sum, e) => sum + e.transferSize,
        navigation.transferSize) };
  });
  return { ...timing, encoding: response.headers()['content-encoding'] || 'none' };
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  for (let round = 0; round < rounds; ++round) {
    for (const mode of ['plain', 'gzip']) {
      const context = await browser.newContext();
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', slow3g);
      if (mode === 'plain') {
        await cdp.send('Network.setExtraHTTPHeaders', { headers: { 'Accept-Encoding': 'identity' } });
        await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      }
      const first = await visit(page);
      const again = await visit(page);
      const ms = (v) => `${Math.round(v)} ms`;
      console.log(`round ${round + 1} ${mode}: page ${first.encoding}; first visit: first paint ` +
        `${ms(first.firstPaint)}, load ${ms(first.load)}, ${first.transferred} bytes; repeated: first paint ` +
        `${ms(again.firstPaint)}, load ${ms(again.load)}, ${again.transferred} bytes`);
      await context.close();
    }
  }
} finally {
  await browser.close();
}
