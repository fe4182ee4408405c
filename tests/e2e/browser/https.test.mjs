// The site over HTTPS in a real browser (Debian's chromium): a self-signed certificate made for this
// run with openssl, the server started with --tls-cert/--tls-key, the topic list, a login-only topic
// sending the browser to the login page with a Secure cookie, and an answer posted and graded.
//
// Environment: QN_PROGRAM_DIR (the built program folder).

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { openBrowserProfile, prepareProgramFolder, startServerProgram, stopServerProgram } from './harness.mjs';

const programDir = process.env.QN_PROGRAM_DIR;
assert.ok(programDir, 'QN_PROGRAM_DIR must be set');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qn-https-'));
const home = path.join(work, 'program') + '/';
let server = null;
let port = 0;
let context = null;

before(async () => {
  prepareProgramFolder(programDir, home);
  const key = path.join(work, 'key.pem');
  const cert = path.join(work, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', cert], { stdio: 'ignore', timeout: 60000 });
  fs.chmodSync(key, 0o600);

  ({ child: server, port } = await startServerProgram(programDir, home,
    ['--demo', '--tls-cert', cert, '--tls-key', key], 'https'));

  context = await openBrowserProfile(path.join(work, 'profile'), { ignoreHTTPSErrors: true });
});

after(async () => {
  if (context) {
    await context.close();
  }
  await stopServerProgram(server);
  fs.rmSync(work, { recursive: true, force: true });
});

test('over HTTPS the list shows, cookies are Secure and an answer is graded', async () => {
  const page = await context.newPage();
  const first = await page.goto(`https://127.0.0.1:${port}/`);
  assert.equal(first.status(), 200);
  assert.equal(await page.locator('a[href="Topic-0.htm"]').innerText(), '常识小测验');

  // The questionnaire page, answered and posted through TLS.
  await page.goto(`https://127.0.0.1:${port}/Topic-0.htm`);
  const radios = page.locator('input[type="radio"]');
  const names = new Set();
  for (let i = 0; i < await radios.count(); ++i) {
    const name = await radios.nth(i).getAttribute('name');
    if (!names.has(name)) {
      names.add(name);
      await radios.nth(i).check();
    }
  }
  const checkboxes = page.locator('input[type="checkbox"]');
  if (await checkboxes.count() > 0) {
    await checkboxes.first().check();
  }
  for (const area of await page.locator('textarea').all()) {
    await area.fill('答案');
  }
  const [posted] = await Promise.all([
    page.waitForNavigation({ waitUntil: 'load' }),
    page.click('input[name="btnSubmit"]'),
  ]);
  assert.equal(posted.status(), 200);
  assert.match(await page.locator('body').innerText(), /您的得分：\d+ \(40\)/);

  // A user page sends a guest to the login page; the page to come back to is a Secure cookie.
  await page.goto(`https://127.0.0.1:${port}/UserInfo.htm`);
  assert.match(page.url(), /\/Login\.htm$/);
  const cookies = await context.cookies(`https://127.0.0.1:${port}/`);
  const remembered = cookies.find((cookie) => cookie.name === 'QNRETURN');
  assert.ok(remembered, JSON.stringify(cookies));
  assert.equal(remembered.secure, true);
  assert.equal(remembered.httpOnly, true);
  await page.close();
});
