// A respondent's whole way through the site in a real browser (Debian's chromium): the topic list,
// the required-question check, a graded post and its result page, then registration and login for
// a verified topic. Afterwards the stored participations are read back from the encrypted database.
//
// Environment: QN_PROGRAM_DIR (the built program folder), QN_E2E_SQL (the e2e_sql helper).

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  cleanUpBrowserTest, openBrowserProfile, prepareProgramFolder, runSql, ServerOnFolder,
} from './harness.mjs';

const programDir = process.env.QN_PROGRAM_DIR;
const sqlTool = process.env.QN_E2E_SQL;
assert.ok(programDir && sqlTool, 'QN_PROGRAM_DIR and QN_E2E_SQL must be set');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qn-browser-'));
const home = path.join(work, 'program') + '/';
const databasePath = path.join(home, 'Database', 'Questionnaire.db');
const server = new ServerOnFolder(programDir, home, ['--demo', '--allow-registration']);
let context = null;

function sql(...statements) {
  return runSql(sqlTool, databasePath, ...statements);
}

const startServer = () => server.start();
const stopServer = () => server.stop();
const url = (document) => server.url(document);

// Questions of the demo questionnaire by their shown number (SNO) -> QuestionID.
let questionIds = {};
let anonymousTopicId = '';
let verifiedTopicId = '';

before(async () => {
  prepareProgramFolder(programDir, home);

  // The first start creates the database with the demo topic; a verified topic of the same
  // questionnaire is added while the server is down, older so that it is listed second.
  await startServer();
  assert.equal(await stopServer(), 0);
  sql(`INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, Note,
         Evaluation, CreateDate, Active)
       SELECT 2, QuestionnaireID, 0, 0, 0, '会员测验', '登录后才能参加。', '', '2000-01-01 00:00:00', 1
       FROM Topic ORDER BY TopicID LIMIT 1;`);
  const [topics] = sql('SELECT TopicID, TopicTypeID FROM Topic ORDER BY TopicID;');
  anonymousTopicId = topics.find((t) => t.TopicTypeID === '1').TopicID;
  verifiedTopicId = topics.find((t) => t.TopicTypeID === '2').TopicID;
  const [questions] = sql('SELECT QuestionID, SNo FROM Question ORDER BY QuestionID;');
  questionIds = Object.fromEntries(questions.map((q) => [q.SNo, q.QuestionID]));
  assert.deepEqual(Object.keys(questionIds).sort(), ['1', '2', '3', '4']);
  await startServer();

  context = await openBrowserProfile(path.join(work, 'profile'));
});

after(() => cleanUpBrowserTest(context, server, work));

// Opens a page that records script errors and answers every alert, keeping its text.
async function openPage() {
  const page = await context.newPage();
  page.scriptErrors = [];
  page.alerts = [];
  page.on('pageerror', (error) => page.scriptErrors.push(error.message));
  page.on('dialog', async (dialog) => {
    page.alerts.push(dialog.message());
    await dialog.accept();
  });
  return page;
}

function option(sno, letter) {
  return `input[name="QuestionID-${questionIds[sno]}"][value="${letter}"]`;
}

function freeText(sno) {
  return `textarea[name="SpecialAnswer-${questionIds[sno]}"]`;
}

// Clicks "提交" where check() refuses: the alert comes and the page stays.
async function submitRefused(page, expectedAlert) {
  const before = page.alerts.length;
  const address = page.url();
  await page.click('input[name="btnSubmit"]');
  await page.waitForFunction(() => true);
  assert.equal(page.alerts.length, before + 1, 'check() must stop the post with one alert');
  assert.equal(page.alerts.at(-1), expectedAlert);
  assert.equal(page.url(), address);
}

async function submitAndWaitForResult(page) {
  const [response] = await Promise.all([
    page.waitForNavigation({ waitUntil: 'load' }),
    page.click('input[name="btnSubmit"]'),
  ]);
  assert.equal(response.status(), 200);
  return page.locator('body').innerText();
}

test('an anonymous respondent follows a topic from the list, is stopped by check() and posts', async () => {
  const page = await openPage();
  // The browser asks for gzip; the cached pages come compressed, as one gzip member it reads whole.
  const list = await page.goto(url(''));
  assert.equal(list.headers()['content-encoding'], 'gzip');
  const link = page.locator('a[href="Topic-0.htm"]');
  assert.equal(await link.innerText(), '常识小测验');
  assert.equal(await page.locator('a[href="Topic-1.htm"]').innerText(), '会员测验');

  const [topicPage] = await Promise.all([page.waitForNavigation(), link.click()]);
  assert.match(page.url(), /\/Topic-0\.htm$/);
  assert.equal(topicPage.headers()['content-encoding'], 'gzip');
  assert.equal(await page.locator('input[name="TopicID"]').getAttribute('value'), anonymousTopicId);

  // Question 1 stands outside the part, so it comes first and both of its checks run first.
  await submitRefused(page, '第【1】题必选');
  await page.check(option(1, 'B'));
  await submitRefused(page, '第【1】题必填');
  await page.fill(freeText(1), '   ');
  await submitRefused(page, '第【1】题必填');
  await page.fill(freeText(1), '一加一等于二');
  await submitRefused(page, '第【2】题必选');
  await page.check(option(2, 'A'));
  await submitRefused(page, '第【3】题必选');
  await page.check(option(3, 'A'));
  await page.check(option(3, 'C'));
  await page.check(option(4, 'B'));
  await page.fill(freeText(4), '很好`非常好');

  const result = await submitAndWaitForResult(page);
  assert.match(result, /您的得分：38 \(40\)/);
  assert.match(result, /1、B\(√ 正确\)\s+2、A\(√ 正确\)\s+3、A,C\(√ 正确\)\s+4、B/);
  assert.match(result, /您的反馈：\s*1、一加一等于二\s*4、很好`非常好/);
  assert.deepEqual(page.scriptErrors, []);
  await page.close();
});

const userName = `tester${Date.now() % 100000}`;
const password = 'Geheim-2024';

test('a verified topic asks for a login, and opens after registering and logging in', async () => {
  const page = await openPage();
  await page.goto(url('Topic-1.htm'));
  assert.match(page.url(), /\/Login\.htm$/, 'a verified topic without a login goes to the login page');
  assert.equal(await page.locator('input[name="TopicID"]').count(), 0);

  await page.goto(url('Register.htm'));
  await page.fill('input[name="UserName"]', userName);
  await page.fill('input[name="Password"]', password);
  await page.fill('input[name="Password2"]', password);
  await page.fill('input[name="Name"]', '张三');
  await page.fill('input[name="Nickname"]', '小张');
  await page.selectOption('select[name="Sex"]', '女');
  await page.fill('input[name="Unit"]', '测试单位');
  await page.fill('input[name="EMail"]', 'tester@example.com');
  await page.fill('input[name="Phone"]', '010-12345678');
  const [registered] = await Promise.all([page.waitForNavigation(), page.click('input[name="btnRegister"]')]);
  assert.ok(registered.status() < 400, `registration answered ${registered.status()}`);

  await page.goto(url('Login.htm'));
  await page.fill('input[name="UserName"]', userName);
  await page.fill('input[name="Password"]', password);
  const [loggedIn] = await Promise.all([page.waitForNavigation(), page.click('input[name="btnLogin"]')]);
  assert.ok(loggedIn.status() < 400, `login answered ${loggedIn.status()}`);

  await page.goto(url('Topic-1.htm'));
  assert.match(page.url(), /\/Topic-1\.htm$/, 'after the login the verified topic opens');
  assert.equal(await page.locator('input[name="TopicID"]').getAttribute('value'), verifiedTopicId);
  await page.check(option(1, 'B'));
  await page.fill(freeText(1), '会员的答案');
  await page.check(option(2, 'A'));
  await page.check(option(3, 'A'));
  await page.check(option(4, 'A'));
  const result = await submitAndWaitForResult(page);
  assert.match(result, /您的得分：35 \(40\)/);
  assert.match(result, /3、A\(-\)/);
  assert.deepEqual(page.scriptErrors, []);
  await page.close();
});

test('the stored participations hold the answers, scores and the peer address', async () => {
  assert.equal(await stopServer(), 0, 'the server stops cleanly on SIGTERM');
  const [[user]] = sql(`SELECT UserID, Password FROM User WHERE Username = '${userName}';`);
  assert.ok(user, 'registration stored the user');
  assert.notEqual(user.Password, password, 'the password is not stored as typed');

  const [rows] = sql(`SELECT j.UserID, j.TopicID, e.Answer, e.QuestionScore, e.SpecialAnswer, e.Score, e.IP
                      FROM UserEvaluation e LEFT JOIN JoinUser j ON j.JoinUserID = e.JoinUserID
                      ORDER BY e.UserEvaluationID;`);
  assert.deepEqual(rows, [
    {
      UserID: '0', TopicID: anonymousTopicId, Answer: 'B`A`A,C`B', QuestionScore: '10`10`10`8',
      SpecialAnswer: '一加一等于二```很好 非常好', Score: '38', IP: '127.0.0.1',
    },
    {
      UserID: user.UserID, TopicID: verifiedTopicId, Answer: 'B`A`A`A', QuestionScore: '10`10`5`10',
      SpecialAnswer: '会员的答案```', Score: '35', IP: '127.0.0.1',
    },
  ]);
});
