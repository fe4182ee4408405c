// The respondent's pages on a phone (390x844, touch) and for assistive technology: options chosen by
// tapping their text, touch targets, one option per line, a draft kept in the browser through a
// reload and through a post that could not reach the server, and axe-core over every page a
// respondent sees, with no serious or critical finding.
//
// Environment: QN_PROGRAM_DIR (the built program folder), QN_E2E_SQL (the e2e_sql helper);
// QN_SCREENSHOT_DIR, when set, receives a picture of each audited page at 390 and 1280 px wide.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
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

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qn-phone-'));
const home = path.join(work, 'program') + '/';
const databasePath = path.join(home, 'Database', 'Questionnaire.db');
const phone = { width: 390, height: 844 };
const server = new ServerOnFolder(programDir, home, ['--demo', '--allow-registration'], { keepPort: true });
let context = null;
let topicId = '';
let questionIds = {};

function sql(...statements) {
  return runSql(sqlTool, databasePath, ...statements);
}

const startServer = () => server.start();
const stopServer = () => server.stop();
const url = (document) => server.url(document);

function postedCount() {
  const [[row]] = sql('SELECT count(*) AS n FROM UserEvaluation;');
  return Number(row.n);
}

before(async () => {
  prepareProgramFolder(programDir, home);
  await startServer();
  assert.equal(await stopServer(), 0);
  // The demo has single, multiple and special single choice with free-text boxes and the required
  // marks 1 and 3; a question of another kind (options as text) with a box that must be filled
  // completes the set.
  sql(`INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, Title,
         Intro, Content, Answer, MNO, SNO, Score, SubScore)
       SELECT QuestionnaireID, 0, 1, 2, 0, '请写下您的建议', '', '例如：题目难度\`题目数量', '', QuestionPartID, 5, 0, ''
       FROM QuestionPart ORDER BY QuestionPartID LIMIT 1;`);
  const [[topic]] = sql('SELECT TopicID FROM Topic ORDER BY TopicID LIMIT 1;');
  topicId = topic.TopicID;
  const [questions] = sql('SELECT QuestionID, SNo FROM Question ORDER BY QuestionID;');
  questionIds = Object.fromEntries(questions.map((q) => [q.SNo, q.QuestionID]));
  await startServer();
  context = await openBrowserProfile(path.join(work, 'profile'),
    { viewport: phone, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
});

after(() => cleanUpBrowserTest(context, server, work));

async function openPage(document) {
  const page = await context.newPage();
  page.scriptErrors = [];
  page.alerts = [];
  page.on('pageerror', (error) => page.scriptErrors.push(error.message));
  page.on('dialog', async (dialog) => {
    page.alerts.push(dialog.message());
    await dialog.accept();
  });
  if (document !== undefined) {
    await page.goto(url(document));
  }
  return page;
}

function option(sno, letter) {
  return `input[name="QuestionID-${questionIds[sno]}"][value="${letter}"]`;
}

function freeText(sno) {
  return `textarea[name="SpecialAnswer-${questionIds[sno]}"]`;
}

async function progressText(page) {
  return (await page.locator('#Progress').innerText()).trim();
}

async function draft(page) {
  return page.evaluate((name) => window.localStorage.getItem(name), `qn-draft-${topicId}`);
}

test('tapping an option\'s text chooses it; targets are 24 px or more, one option per line', async () => {
  const page = await openPage('Topic-0.htm');
  const beijing = page.locator('label.opt', { hasText: 'A.北京' });
  const box = await beijing.boundingBox();
  // 40 px from the left edge is the text, past the 20 px input.
  const at = { x: 40, y: box.height / 2 };
  const hit = await page.evaluate(([x, y]) => document.elementFromPoint(x, y).tagName, [box.x + at.x, box.y + at.y]);
  assert.equal(hit, 'LABEL', 'the tap lands on the text, not on the input');
  await beijing.tap({ position: at });
  assert.equal(await page.isChecked(option(2, 'A')), true);

  // A check box toggles by its text as well.
  const python = page.locator('label.opt', { hasText: 'C.Python' });
  await python.tap({ position: at });
  assert.equal(await page.isChecked(option(3, 'C')), true);
  await python.tap({ position: at });
  assert.equal(await page.isChecked(option(3, 'C')), false);

  const layout = await page.evaluate(() => [...document.querySelectorAll('fieldset.q')].map((group) =>
    [...group.querySelectorAll('label.opt')].map((label) => {
      const r = label.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, height: r.height };
    })));
  assert.ok(layout.flat().length >= 15, 'the options of the questionnaire are labels');
  for (const options of layout) {
    for (let k = 0; k < options.length; ++k) {
      assert.ok(options[k].height >= 24, `an option ${options[k].height} px high`);
      if (k > 0) {
        assert.ok(options[k].top >= options[k - 1].bottom - 0.5, 'each option on a line of its own');
      }
    }
  }
  assert.deepEqual(page.scriptErrors, []);
  // The taps above left a draft behind; the next test begins without one.
  await page.evaluate(() => window.localStorage.clear());
  await page.close();
});

test('answers are kept as they are typed: a reload and a new visit find them, the progress follows', async () => {
  const page = await openPage('Topic-0.htm');
  assert.equal(await progressText(page), '已答 0 / 5 题');
  await page.check(option(2, 'A'));
  await page.check(option(3, 'A'));
  await page.check(option(3, 'C'));
  await page.fill(freeText(1), '先写下的算法');  // feedback alone does not answer a choice question
  assert.equal(await progressText(page), '已答 2 / 5 题');
  await page.fill(freeText(5), '再多一些题');
  assert.equal(await progressText(page), '已答 3 / 5 题');
  assert.ok(await draft(page), 'the draft is written while answering');

  const expectKept = async (shown) => {
    assert.equal(await shown.isChecked(option(2, 'A')), true);
    assert.equal(await shown.isChecked(option(3, 'A')), true);
    assert.equal(await shown.isChecked(option(3, 'B')), false);
    assert.equal(await shown.isChecked(option(3, 'C')), true);
    assert.equal(await shown.inputValue(freeText(1)), '先写下的算法');
    assert.equal(await shown.inputValue(freeText(5)), '再多一些题');
    assert.equal(await progressText(shown), '已答 3 / 5 题');
  };
  await page.reload();
  await expectKept(page);
  await page.close();

  const again = await openPage('Topic-0.htm');
  await expectKept(again);
  assert.deepEqual(again.scriptErrors, []);
  await again.close();
});

test('a post while the server is down keeps the answers and says so; the resend is graded once', async () => {
  const page = await openPage('Topic-0.htm');
  await page.check(option(1, 'B'));
  await page.check(option(4, 'B'));
  assert.equal(await progressText(page), '已答 5 / 5 题');  // with the draft of the test before
  const posted = postedCount();

  assert.equal(await stopServer(), 0);
  await page.click('input[name="btnSubmit"]');
  const notice = page.locator('#SendNotice');
  await notice.waitFor({ state: 'visible' });
  assert.match(await notice.innerText(), /连不上服务器，答卷没有送出。.*没有丢失/);
  assert.match(page.url(), /\/Topic-0\.htm$/);
  assert.equal(await page.isChecked(option(1, 'B')), true);
  assert.equal(await page.inputValue(freeText(5)), '再多一些题');
  assert.ok(await draft(page), 'the draft outlives the failed post');
  assert.equal(postedCount(), posted);

  await startServer();
  const [response] = await Promise.all([page.waitForNavigation(), page.click('input[name="btnSubmit"]')]);
  assert.equal(response.status(), 200);
  assert.match(await page.locator('body').innerText(), /您的得分：38 \(40\)/);
  assert.equal(await draft(page), null, 'the result page clears the draft');
  assert.deepEqual(page.alerts, []);
  assert.deepEqual(page.scriptErrors, []);
  await page.close();

  assert.equal(await stopServer(), 0);
  assert.equal(postedCount(), posted + 1, 'graded and stored once');
  const [[stored]] = sql('SELECT Answer, SpecialAnswer FROM UserEvaluation ORDER BY UserEvaluationID DESC LIMIT 1;');
  assert.deepEqual(stored, { Answer: 'B`A`A,C`B`', SpecialAnswer: '先写下的算法````再多一些题' });
  await startServer();

  const fresh = await openPage('Topic-0.htm');
  assert.equal(await progressText(fresh), '已答 0 / 5 题');
  assert.equal(await fresh.isChecked(option(1, 'B')), false);
  await fresh.close();
});

test('a server error before or during the post is told in the page, with the answers kept', async () => {
  const page = await openPage('Topic-0.htm');
  await page.check(option(1, 'C'));
  await page.fill(freeText(1), '服务器出错时写的');
  await page.check(option(2, 'B'));
  await page.check(option(3, 'B'));
  await page.fill(freeText(5), '出错也不丢');
  const posted = postedCount();

  // The server answers the question before the post with 503: no post is made.
  await page.route('**/Topic-0.htm', (route) =>
    (route.request().method() === 'HEAD' ? route.fulfill({ status: 503, body: '' }) : route.continue()));
  await page.click('input[name="btnSubmit"]');
  const notice = page.locator('#SendNotice');
  await notice.waitFor({ state: 'visible' });
  assert.match(await notice.innerText(), /服务器暂时出错（503），答卷没有送出。.*没有丢失/);
  await page.unroute('**/Topic-0.htm');

  // The post itself fails with 502: coming back, the page says the result never came, and the answers are there.
  await page.route('**/PostQuestionnaire', (route) => route.fulfill({ status: 502, body: 'Bad Gateway' }));
  await Promise.all([page.waitForNavigation(), page.click('input[name="btnSubmit"]')]);
  await page.unroute('**/PostQuestionnaire');
  await page.goBack();
  await notice.waitFor({ state: 'visible' });
  assert.match(await notice.innerText(), /上次提交没有收到结果页.*没有丢失/);
  assert.equal(await page.isChecked(option(1, 'C')), true);
  assert.equal(await page.inputValue(freeText(5)), '出错也不丢');
  assert.equal(postedCount(), posted);

  // Sent again, it is graded; the draft goes with the result.
  await Promise.all([page.waitForNavigation(), page.click('input[name="btnSubmit"]')]);
  assert.match(await page.locator('body').innerText(), /您的得分：/);
  assert.equal(await draft(page), null);
  assert.equal(postedCount(), posted + 1);
  assert.deepEqual(page.scriptErrors, []);
  await page.close();
});

// Runs axe-core on the page as shown; the findings that count are serious and critical ones.
async function audit(page, name) {
  await page.addScriptTag({ path: axeScript });
  const findings = await page.evaluate(async () => {
    // target-size (WCAG 2.2, 24 px) is not among the rules axe-core runs by default.
    const result = await window.axe.run(document,
      { resultTypes: ['violations'], rules: { 'target-size': { enabled: true } } });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(findings, [], `${name}: axe-core findings`);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'zh-CN', name);
  if (screenshotDir) {
    fs.mkdirSync(screenshotDir, { recursive: true });
    await page.screenshot({ path: path.join(screenshotDir, `${name}-390.png`), fullPage: true });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: path.join(screenshotDir, `${name}-1280.png`), fullPage: true });
    await page.setViewportSize(phone);
  }
}

test('axe-core finds nothing serious on the pages a respondent sees', async () => {
  const page = await openPage();
  for (const [name, document] of [['topics', 'Topics.htm'], ['topic', 'Topic-0.htm'], ['login', 'Login.htm'],
    ['register', 'Register.htm'], ['help', 'Help.htm'], ['about', 'About.htm']]) {
    await page.goto(url(document));
    await audit(page, name);
  }

  // A refused check and the failure notice are part of the questionnaire page too.
  await page.goto(url('Topic-0.htm'));
  await page.click('input[name="btnSubmit"]');
  assert.deepEqual(page.alerts, ['第【1】题必选']);
  // The refused question stays marked, with the message beside it.
  assert.equal(await page.getAttribute(option(1, 'A'), 'aria-invalid'), 'true');
  assert.match(await page.locator('fieldset.q .invalid-note').first().innerText(), /第【1】题必选/);
  await page.evaluate(() => {
    const notice = document.getElementById('SendNotice');
    notice.textContent = '连不上服务器，答卷没有送出。';
    notice.hidden = false;
  });
  await audit(page, 'topic-notice');

  const userName = `phone${Date.now() % 100000}`;
  const password = 'Geheim-2024';
  await page.goto(url('Register.htm'));
  await page.fill('input[name="UserName"]', userName);
  await page.fill('input[name="Password"]', password);
  await page.fill('input[name="Password2"]', password);
  await Promise.all([page.waitForNavigation(), page.click('input[name="btnRegister"]')]);
  await page.goto(url('Login.htm'));
  await page.fill('input[name="UserName"]', userName);
  await page.fill('input[name="Password"]', password);
  await Promise.all([page.waitForNavigation(), page.click('input[name="btnLogin"]')]);

  // The registered respondent's result page carries the face picture and the red score.
  await page.goto(url('Topic-0.htm'));
  await page.check(option(1, 'A'));
  await page.fill(freeText(1), '我的算法');
  await page.check(option(2, 'A'));
  await page.check(option(3, 'A'));
  await page.fill(freeText(5), '建议');
  await Promise.all([page.waitForNavigation(), page.click('input[name="btnSubmit"]')]);
  assert.match(await page.locator('body').innerText(), /您的得分：/);
  await audit(page, 'result');

  for (const [name, document] of [['userinfo', 'UserInfo.htm'], ['usertopics', 'UserTopicInfo.htm'],
    ['useranswers', 'UserAnswerInfo.htm']]) {
    await page.goto(url(document));
    await audit(page, name);
  }
  await page.click('a[href^="UserAnswerInfo.htm?JoinUserID="]');
  await page.waitForURL(/JoinUserID=/);
  await audit(page, 'useranswer');
  assert.deepEqual(page.scriptErrors, []);
  await page.close();
});
