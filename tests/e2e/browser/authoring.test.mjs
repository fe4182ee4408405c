// A questionnaire built through the authoring windows reaches a respondent: the e2e_author helper
// drives the real windows (a part, the three question types, a picture inserted through the Image
// button) and publishes; chromium opens the topic, sees the picture, answers and posts; the graded
// result is stored. Deleting the questionnaire as the console does removes the picture and its row.
//
// Environment: QN_PROGRAM_DIR, QN_E2E_SQL and QN_E2E_AUTHOR (skipped without it: no desktop build).

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { chromiumArgs, prepareProgramFolder, runSql, startServerProgram, stopServerProgram } from './harness.mjs';

const programDir = process.env.QN_PROGRAM_DIR;
const sqlTool = process.env.QN_E2E_SQL;
const authorTool = process.env.QN_E2E_AUTHOR;
const skip = authorTool ? false : 'e2e_author is built only with -DQN_BUILD_DESKTOP=ON';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qn-authoring-'));
const home = path.join(work, 'program') + '/';
const databasePath = path.join(home, 'Database', 'Questionnaire.db');
let server = null;
let port = 0;
let browser = null;
let built = null;

function sql(...statements) {
  return runSql(sqlTool, databasePath, ...statements);
}

async function startServer() {
  ({ child: server, port } = await startServerProgram(programDir, home));
}

function stopServer() {
  const child = server;
  server = null;
  return stopServerProgram(child);
}

before(async () => {
  if (skip) {
    return;
  }
  prepareProgramFolder(programDir, home);
  execFileSync(path.join(programDir, 'questionnaire-server'), ['--home', home, '--create-database'],
    { timeout: 60000 });
  built = JSON.parse(execFileSync(authorTool, [home, 'build'], { encoding: 'utf8', timeout: 120000 }).trim());
  await startServer();
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: chromiumArgs,
    timeout: 60000,
  });
});

after(async () => {
  if (browser) {
    await browser.close();
  }
  await stopServer();
  fs.rmSync(work, { recursive: true, force: true });
});

test('a questionnaire built in the windows is answered in the browser and graded', { skip }, async () => {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`http://127.0.0.1:${port}/`);
  const link = page.locator('a[href="Topic-0.htm"]');
  assert.equal(await link.innerText(), '窗口建的问卷');
  await Promise.all([page.waitForNavigation(), link.click()]);

  const picture = page.locator('img[src^="/Attachment/Question/Question_"]');
  assert.equal(await picture.count(), 1);
  assert.ok(await picture.evaluate((img) => img.complete && img.naturalWidth === 40), 'the picture loads');

  const [questions] = sql(`SELECT QuestionID, SNO FROM Question WHERE QuestionnaireID = ${built.questionnaireId}`);
  const id = Object.fromEntries(questions.map((q) => [q.SNo ?? q.SNO, q.QuestionID]));
  await page.check(`input[name="QuestionID-${id[1]}"][value="B"]`);
  await page.check(`input[name="QuestionID-${id[2]}"][value="A"]`);
  await page.check(`input[name="QuestionID-${id[3]}"][value="A"]`);
  const [response] = await Promise.all([
    page.waitForNavigation({ waitUntil: 'load' }),
    page.click('input[name="btnSubmit"]'),
  ]);
  assert.equal(response.status(), 200);
  assert.match(await page.locator('body').innerText(), /25/);

  // Single choice right (10), multiple choice partly right (5), special choice "好" (10).
  const [[evaluation]] = sql(`SELECT e.Score, e.QuestionScore, e.Answer FROM UserEvaluation e
    JOIN JoinUser j ON j.JoinUserID = e.JoinUserID WHERE j.TopicID = ${built.topicId}`);
  assert.equal(Number(evaluation.Score), 25);
  assert.equal(evaluation.QuestionScore, '10`5`10');
  assert.equal(evaluation.Answer, 'B`A`A');
});

test('deleting the questionnaire removes its picture and the row', { skip }, async () => {
  await stopServer();
  const [[attachment]] = sql('SELECT FilePath FROM Attachment');
  const file = path.join(home, 'Web', attachment.FilePath);
  assert.ok(fs.existsSync(file));
  execFileSync(authorTool, [home, 'delete', String(built.questionnaireId)], { timeout: 60000 });
  assert.ok(!fs.existsSync(file), 'the picture file is gone');
  const [rows] = sql('SELECT count(*) AS n FROM Attachment');
  assert.equal(rows[0].n, '0');
});
