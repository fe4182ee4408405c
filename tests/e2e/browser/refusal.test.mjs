// A respondent's answers are never lost: a post the server refuses (the questionnaire changed, the
// topic closed) is answered with a page of the site that keeps the draft, and "返回问卷" brings the
// answers back; a post that waited too long for the database gets 503 and its "重新提交" stores it
// once; only a stored post's result page lets the draft go. Drafts belong to an account: a
// second account on the same browser never sees the first one's. The refusal and not-found pages
// pass axe-core on a phone. Text in any script (an emoji, 𠮷, Korean) comes back as typed on the
// result and the user pages, and the typed text of a reference is a name of its own.
//
// Environment: QN_PROGRAM_DIR (the built program folder), QN_E2E_SQL (the e2e_sql helper);
// QN_SCREENSHOT_DIR, when set, receives a picture of the refusal and the not-found page at 390 px.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

import {
  cleanUpBrowserTest, openBrowserProfile, prepareProgramFolder, runSql, ServerOnFolder,
} from './harness.mjs';

const programDir = process.env.QN_PROGRAM_DIR;
const sqlTool = process.env.QN_E2E_SQL;
const screenshotDir = process.env.QN_SCREENSHOT_DIR || '';
assert.ok(programDir && sqlTool, 'QN_PROGRAM_DIR and QN_E2E_SQL must be set');
const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qn-refusal-'));
const home = path.join(work, 'program') + '/';
const databasePath = path.join(home, 'Database', 'Questionnaire.db');
const phone = { width: 390, height: 844 };
const server = new ServerOnFolder(programDir, home, ['--demo', '--allow-registration']);
let context = null;
let topicId = '';
let verifiedTopicId = '';
let questionIds = {};

const sql = (...statements) => runSql(sqlTool, databasePath, ...statements);
const url = (document) => server.url(document);

function postedCount() {
  const [[row]] = sql('SELECT count(*) AS n FROM UserEvaluation;');
  return Number(row.n);
}

before(async () => {
  prepareProgramFolder(programDir, home);
  await server.start();
  assert.equal(await server.stop(), 0);
  sql(`INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, Note,
         Evaluation, CreateDate, Active)
       SELECT 2, QuestionnaireID, 0, 1, 0, '会员测验', '登录后才能参加。', '', '2000-01-01 00:00:00', 1
       FROM Topic ORDER BY TopicID LIMIT 1;`);
  const [topics] = sql('SELECT TopicID, TopicTypeID FROM Topic ORDER BY TopicID;');
  topicId = topics.find((t) => t.TopicTypeID === '1').TopicID;
  verifiedTopicId = topics.find((t) => t.TopicTypeID === '2').TopicID;
  const [questions] = sql('SELECT QuestionID, SNo FROM Question ORDER BY QuestionID;');
  questionIds = Object.fromEntries(questions.map((q) => [q.SNo, q.QuestionID]));
  await server.start();
  context = await openBrowserProfile(path.join(work, 'profile'),
    { viewport: phone, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
});

after(() => cleanUpBrowserTest(context, server, work));

async function openPage(document) {
  const page = await context.newPage();
  page.scriptErrors = [];
  page.on('pageerror', (error) => page.scriptErrors.push(error.message));
  page.on('dialog', (dialog) => dialog.accept());
  if (document !== undefined) {
    await page.goto(url(document));
  }
  return page;
}

const option = (sno, letter) => `input[name="QuestionID-${questionIds[sno]}"][value="${letter}"]`;
const freeText = (sno) => `textarea[name="SpecialAnswer-${questionIds[sno]}"]`;

// Every required answer of the demo, and a free text in characters from beyond the basic plane.
async function answerAll(page, text) {
  await page.check(option(1, 'B'));
  await page.fill(freeText(1), text);
  await page.check(option(2, 'A'));
  await page.check(option(3, 'A'));
  await page.check(option(4, 'B'));
}

async function audit(page, name) {
  await page.addScriptTag({ path: axeScript });
  const findings = await page.evaluate(async () => {
    const result = await window.axe.run(document,
      { resultTypes: ['violations'], rules: { 'target-size': { enabled: true } } });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(findings, [], `${name}: axe-core findings`);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'zh-CN', name);
  assert.ok((await page.title()).length > 0, `${name} has a title`);
  if (screenshotDir) {
    fs.mkdirSync(screenshotDir, { recursive: true });
    await page.screenshot({ path: path.join(screenshotDir, `${name}-390.png`), fullPage: true });
  }
}

test('a refused post keeps the draft, "返回问卷" restores it, and only the stored result clears it', async () => {
  const page = await openPage('Topic-0.htm');
  await answerAll(page, '草稿不丢');
  const draftName = `qn-draft-${topicId}`;
  const draft = () => page.evaluate((name) => window.localStorage.getItem(name), draftName);
  const submissionId = JSON.parse(await draft())['#SubmissionID'];
  assert.match(submissionId, /^[0-9a-f]{32}$/);
  const posted = postedCount();

  // A page older than the questionnaire: its stamp is not today's.
  await page.evaluate(() => { document.getElementById('PageStamp').value = '0000000000000000'; });
  const [changed] = await Promise.all([page.waitForNavigation(), page.click('input[name="btnSubmit"]')]);
  assert.equal(changed.status(), 409);
  assert.match(await page.locator('body').innerText(), /此问卷在您作答期间已经修改[\s\S]*您的答案没有丢失/);
  assert.match(await page.title(), /问卷已经修改/);
  assert.ok(await draft(), 'the refusal page keeps the draft');
  await audit(page, 'refusal');

  await Promise.all([page.waitForNavigation(), page.click('text=返回问卷')]);
  assert.equal(await page.isChecked(option(1, 'B')), true);
  assert.equal(await page.inputValue(freeText(1)), '草稿不丢');
  assert.match(await page.locator('#SendNotice').innerText(), /上次提交没有保存/);
  const [[listed]] = sql(`SELECT Title FROM Topic WHERE TopicID = ${topicId};`);
  assert.equal(await page.title(), listed.Title, 'the page is named after the topic');

  // The topic closes while the respondent answers.
  sql(`UPDATE Topic SET Active = 0 WHERE TopicID = ${topicId};`);
  await page.waitForTimeout(2500);  // the service follows the change within a second or two
  const [closed] = await Promise.all([page.waitForNavigation(), page.click('input[name="btnSubmit"]')]);
  assert.equal(closed.status(), 403);
  assert.match(await page.locator('body').innerText(), /此问卷已停止作答/);
  assert.ok(await draft(), 'still kept');
  assert.equal(postedCount(), posted);

  sql(`UPDATE Topic SET Active = 1 WHERE TopicID = ${topicId};`);
  await page.waitForTimeout(2500);
  await page.goto(url('Topic-0.htm'));
  assert.equal(await page.inputValue(freeText(1)), '草稿不丢');
  const [stored] = await Promise.all([page.waitForNavigation(), page.click('input[name="btnSubmit"]')]);
  assert.equal(stored.status(), 200);
  assert.match(await page.locator('body').innerText(), /您的得分：/);
  assert.equal(await draft(), null, 'the result page of the stored post clears the draft');
  assert.equal(postedCount(), posted + 1);
  // A reload of the result page sends the same submission: answered, not stored again.
  await page.reload();
  assert.match(await page.locator('body').innerText(), /您的得分：/);
  assert.equal(postedCount(), posted + 1);
  assert.deepEqual(page.scriptErrors, []);
  await page.close();
});

// Another program (a desktop edit, an import) holding the write lock: resolves once it holds it, with
// { released }, a promise of its exit status. A post waits 30 s for the lock; this holds it longer.
async function holdWriteLock(milliseconds) {
  const holder = spawn(sqlTool, [databasePath, 'BEGIN IMMEDIATE', 'SELECT 1 AS held',
    `SLEEP ${milliseconds}`, 'COMMIT'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const released = new Promise((resolve) => holder.once('exit', resolve));
  await new Promise((resolve, reject) => {
    holder.stdout.once('data', resolve);
    holder.once('exit', () => reject(new Error('the lock holder ended before it held the lock')));
  });
  return { released };
}

test('a post held behind the write lock past its wait gets 503 and "重新提交" stores it once', async () => {
  const page = await openPage('Topic-0.htm');
  await answerAll(page, '等锁');
  const draft = () => page.evaluate((name) => window.localStorage.getItem(name), `qn-draft-${topicId}`);
  const posted = postedCount();

  const { released } = await holdWriteLock(38000);
  try {
    // The lock outlasts the 30 s wait by 8 s, room for a slow machine between taking it and posting.
  // The answer takes the whole wait: the click must not wait for the navigation it starts.
    const [busy] = await Promise.all([page.waitForNavigation({ timeout: 60000 }),
      page.click('input[name="btnSubmit"]', { noWaitAfter: true })]);
    assert.equal(busy.status(), 503);
    assert.ok(Number(busy.headers()['retry-after']) > 0, 'Retry-After');
    assert.match(await page.locator('body').innerText(), /您的答案没有丢失/);
    assert.ok(await draft(), 'the 503 page keeps the draft');
  } finally {
    assert.equal(await released, 0, 'the lock holder committed');  // the next tests need the lock
  }
  assert.equal(postedCount(), posted);

  const [stored] = await Promise.all([page.waitForNavigation(), page.click('input[value="重新提交"]')]);
  assert.equal(stored.status(), 200);
  assert.match(await page.locator('body').innerText(), /您的得分：/);
  assert.equal(await draft(), null, 'the stored result clears the draft');
  assert.equal(postedCount(), posted + 1);
  await page.reload();
  assert.equal(postedCount(), posted + 1, 'a reload stores nothing more');
  assert.deepEqual(page.scriptErrors, []);
  await page.close();
});

async function registerAndLogIn(page, userName, fields = {}) {
  const password = 'Geheim-2024';
  await page.goto(url('Register.htm'));
  for (const [field, value] of Object.entries(fields)) {
    await page.fill(`input[name="${field}"]`, value);
  }
  await page.fill('input[name="UserName"]', userName);
  await page.fill('input[name="Password"]', password);
  await page.fill('input[name="Password2"]', password);
  await Promise.all([page.waitForNavigation(), page.click('input[name="btnRegister"]')]);
}

test('two accounts on one browser never see each other\'s drafts; logout removes them', async () => {
  const page = await openPage();
  const stamp = Date.now() % 100000;
  await registerAndLogIn(page, `first${stamp}`);
  await page.goto(url(`Topic.htm?TopicID=${verifiedTopicId}`));
  await answerAll(page, '第一个账号的答案');
  const keys = () => page.evaluate(() => Object.keys(window.localStorage).filter((k) => k.startsWith('qn-draft-')));
  assert.ok((await keys()).some((k) => /-u\d+$/.test(k)), 'kept under the account');

  // Logout is a form posted by its button (a plain link could be followed by any other site).
  await page.goto(url('Logout.htm'));
  await Promise.all([page.waitForNavigation(), page.click('button[name="btnLogout"]')]);
  await page.goto(url('Topics.htm'));
  assert.deepEqual((await keys()).filter((k) => /-u\d+$/.test(k)), [], 'the logout removed the account\'s drafts');

  await registerAndLogIn(page, `second${stamp}`);
  await page.goto(url(`Topic.htm?TopicID=${verifiedTopicId}`));
  assert.equal(await page.isChecked(option(1, 'B')), false);
  assert.equal(await page.inputValue(freeText(1)), '');
  assert.deepEqual(page.scriptErrors, []);
  await page.close();
});

test('text in any script arrives and shows as typed; a typed reference is a name of its own', async () => {
  const page = await openPage();
  const stamp = Date.now() % 100000;
  const name = `李😀${stamp}`;
  await registerAndLogIn(page, name, { Name: '김민준™', Nickname: '𠮷野家' });
  const [[user]] = sql(`SELECT UserID, Username, Name, Nickname FROM User WHERE Username LIKE '李%${stamp}';`);
  // The columns stay GBK: what GBK lacks is kept as references.
  assert.equal(user.Username, `李&#128512;${stamp}`);
  assert.equal(user.Name, '&#44608;&#48124;&#51456;&#8482;');
  assert.equal(user.Nickname, '&#134071;野家');
  sql(`UPDATE User SET Photo = 1 WHERE UserID = ${user.UserID};`);  // the result page names a user with a face

  await page.goto(url(`Topic.htm?TopicID=${verifiedTopicId}`));
  const typed = '😀𠮷 안녕 ™ A&B &#128512; <b>';
  await answerAll(page, typed);
  const [result] = await Promise.all([page.waitForNavigation(), page.click('input[name="btnSubmit"]')]);
  assert.equal(result.status(), 200);
  const resultText = await page.locator('body').innerText();
  assert.ok(resultText.includes(name), 'the result page names the user as typed');
  assert.ok(resultText.includes(typed), 'the result page shows the free text as typed');

  await page.goto(url('UserInfo.htm'));
  const info = await page.locator('body').innerText();
  assert.ok(info.includes(name) && info.includes('김민준™') && info.includes('𠮷野家'),
    `the user page shows the fields as typed: ${info}`);
  assert.ok(!info.includes('&#'), 'no reference shows');
  await page.goto(url('UserTopicInfo.htm'));
  await Promise.all([page.waitForNavigation(), page.click('a[href^="UserAnswerInfo.htm"]')]);
  assert.ok((await page.locator('body').innerText()).includes(typed), 'the stored answer sheet too');

  // The literal text of the references is another name, not the account above.
  await page.goto(url('Logout.htm'));
  await Promise.all([page.waitForNavigation(), page.click('button[name="btnLogout"]')]);
  const literal = `李&#128512;${stamp}`;
  await registerAndLogIn(page, literal);
  await page.goto(url('UserInfo.htm'));
  assert.ok((await page.locator('body').innerText()).includes(literal), 'registered as its own account');
  const [accounts] = sql(`SELECT Username FROM User WHERE Username LIKE '李%${stamp}' ORDER BY UserID;`);
  assert.deepEqual(accounts.map((a) => a.Username),
    [`李&#128512;${stamp}`, `李&#38;#128512;${stamp}`]);
  assert.deepEqual(page.scriptErrors, []);
  await page.close();
});

test('the not-found page is a page of the site and passes axe-core', async () => {
  const page = await openPage();
  for (const document of ['nope.htm', 'Topic-1e2.htm']) {
    const response = await page.goto(url(document));
    assert.equal(response.status(), 404, document);
    assert.match(await page.title(), /未找到文件/);
    assert.ok(await page.locator('a[href="Topics.htm"]').count() > 0, 'a way back to the topic list');
  }
  await audit(page, 'notfound');
  await page.close();
});
