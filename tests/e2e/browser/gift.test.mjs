// Our GIFT export as another reader takes it: every file of the interchange corpus and a questionnaire
// of awkward options are imported, exported as GIFT and as our JSON, and the GIFT is parsed by
// gift-pegjs, an independent GIFT parser. Each question must keep its kind, its options' texts, its
// right answers and its weights (within the grades GIFT readers accept).
//
// Environment: QN_PROGRAM_DIR (the built program folder). Needs no browser.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import giftParser from 'gift-pegjs';

import { prepareProgramFolder } from './harness.mjs';

const programDir = process.env.QN_PROGRAM_DIR;
assert.ok(programDir, 'QN_PROGRAM_DIR must be set');

const here = path.dirname(fileURLToPath(import.meta.url));
const corpus = path.join(here, '..', '..', 'core', 'fixtures', 'interchange');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qn-gift-'));
const home = path.join(work, 'program') + '/';

function server(...args) {
  return execFileSync(path.join(programDir, 'questionnaire-server'), ['--home', home, ...args],
    { encoding: 'utf8', timeout: 60000, stdio: ['ignore', 'pipe', 'pipe'] }).trim();
}

before(() => {
  prepareProgramFolder(programDir, home);
  server('--create-database');
});

after(() => {
  fs.rmSync(work, { recursive: true, force: true });
});

// The weight in percent that a GIFT reader gives an answer.
function readWeight(choice) {
  if (choice.weight !== null && choice.weight !== undefined) {
    return choice.weight;
  }
  return choice.isCorrect ? 100 : 0;
}

// The weight in percent that our stored question means for option i.
function storedWeight(question, i) {
  const letter = String.fromCharCode(65 + i);
  const right = question.answer.split(',').includes(letter);
  switch (question.type) {
    case 2: {
      const count = question.answer.split(',').filter((a) => a !== '').length;
      return right ? 100 / count : -100;
    }
    case 3: {
      const scores = Array.isArray(question.subScore) ? question.subScore : [];
      const value = (k) => (k < scores.length ? scores[k] : 0);
      const top = Math.max(0, ...question.options.map((_, k) => value(k)));
      const base = top > 0 ? top : (question.score > 0 ? question.score : 1);
      return Math.max(-100, Math.min(100, (100 * value(i)) / base));
    }
    default:
      return right ? 100 : 0;
  }
}

function checkQuestion(stored, read, where) {
  const options = stored.options;
  if (options.length === 0) {
    assert.equal(read.type, stored.freeText ? 'Essay' : 'Description', where);
    return;
  }
  if (stored.type === 1 && options.length === 2 && options[0] === '对' && options[1] === '错' &&
      (stored.answer === 'A' || stored.answer === 'B')) {
    assert.equal(read.type, 'TF', where);
    assert.equal(read.isTrue, stored.answer === 'A', where);
    return;
  }
  assert.equal(read.type, 'MC', where);
  const written = options.map((text, i) => ({ text, i })).filter(({ text }) => text.trim() !== '');
  assert.equal(read.choices.length, written.length, where);
  written.forEach(({ text, i }, k) => {
    const choice = read.choices[k];
    assert.equal(choice.text.text, text.trim().replaceAll('->', '-&gt;'), `${where} option ${i}`);
    const expected = storedWeight(stored, i);
    const got = readWeight(choice);
    // GIFT readers take a few grades only: 5.5 of 10 is written as 60 %.
    assert.ok(Math.abs(got - expected) <= 5.1, `${where} option ${i}: weight ${got}, stored ${expected}`);
    if (expected === 100) {
      assert.equal(got, 100, `${where} option ${i} is the right answer`);
    }
  });
  if (stored.type !== 2) {
    // One answer is chosen: the full-marks answers are those of the stored question, one of them "=".
    const full = read.choices.filter((choice) => readWeight(choice) === 100).length;
    const storedFull = written.filter(({ i }) => storedWeight(stored, i) === 100).length;
    assert.equal(full, storedFull, `${where}: answers at 100 %`);
    assert.ok(read.choices.filter((choice) => choice.isCorrect).length <= 1, `${where}: one "=" answer`);
  }
}

function roundTrip(file) {
  const id = server('--import-questionnaire', file);
  const giftFile = path.join(work, `${id}.gift`);
  const jsonFile = path.join(work, `${id}.json`);
  server('--export-questionnaire', id, '--output', giftFile);
  server('--export-questionnaire', id, '--output', jsonFile);
  const stored = JSON.parse(fs.readFileSync(jsonFile, 'utf8')).questions;
  const read = giftParser.parse(fs.readFileSync(giftFile, 'utf8')).filter((item) => item.type !== 'Category');
  assert.equal(read.length, stored.length, file);
  stored.forEach((question, i) => checkQuestion(question, read[i], `${path.basename(file)} question ${i + 1}`));
  return { stored, read };
}

test('every corpus file that imports exports GIFT that gift-pegjs reads alike', () => {
  const files = fs.readdirSync(corpus).filter((name) => /\.(gift|txt)$/.test(name) && name !== 'empty-option.gift');
  assert.ok(files.length >= 8);
  for (const name of files) {
    roundTrip(path.join(corpus, name));
  }
});

test('options that begin with "%" or "[" or hold GIFT\'s special characters read back whole', () => {
  const texts = ['%50%以上', '%abc%', '[html]标签', '[丙]', 'a->b', '等号 = 波浪 ~ 井号 # 冒号 :', '反斜杠 \\ 括号 {}',
    '100%', '  前后空白  '];
  const question = (type, answer, subScore) => ({
    part: 0, sno: 1, type, title: `题型 ${type}`, intro: '', options: texts, answer, score: 10, required: 0,
    freeText: false, ...(subScore === undefined ? {} : { subScore }),
  });
  const document = {
    format: 1, title: '难写的选项', content: '', evaluation: '', score: 30, category: '', parts: [],
    questions: [
      question(1, 'A'),
      { ...question(1, 'C'), sno: 2 },
      { ...question(2, 'A,C,E', 4), sno: 3 },
      { ...question(3, '', [10, 5, 0, -5, 10, 2.5, 0, 7.5, 1]), sno: 4 },
      { ...question(3, '', [0, 0, 10]), sno: 5 },
    ],
  };
  const file = path.join(work, 'options.json');
  fs.writeFileSync(file, JSON.stringify(document));
  const { read } = roundTrip(file);
  assert.equal(read[0].choices[0].text.text, '%50%以上');
  assert.equal(read[0].choices[0].isCorrect, false);
  assert.equal(read[0].choices[0].weight, 100);
  assert.equal(read[1].choices[2].text.text, '[html]标签');
});
