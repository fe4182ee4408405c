// What the browser tests share: a temporary program folder beside the built one, the server program
// started on a free loopback port and stopped by its pid, the database read through e2e_sql, and the
// flags chromium needs on a machine without network.

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const chromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--no-first-run', '--disable-sync', '--disable-quic',
];

// Debian's chromium with a profile of its own in profileDir; extra options go to playwright.
export async function openBrowserProfile(profileDir, extraOptions = {}) {
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: chromiumArgs,
    timeout: 60000,
    ...extraOptions,
  });
  context.setDefaultTimeout(15000);
  context.setDefaultNavigationTimeout(15000);
  return context;
}

// A program folder at home with the built template store and web files, and no database yet.
export function prepareProgramFolder(programDir, home) {
  fs.mkdirSync(path.join(home, 'Database'), { recursive: true });
  fs.copyFileSync(path.join(programDir, 'Database', 'Misc.db'), path.join(home, 'Database', 'Misc.db'));
  fs.cpSync(path.join(programDir, 'Web'), path.join(home, 'Web'), { recursive: true });
}

// Runs SQL statements on a database through the e2e_sql tool: one array of row objects a statement.
export function runSql(sqlTool, databasePath, ...statements) {
  const output = execFileSync(sqlTool, [databasePath, ...statements], { encoding: 'utf8', timeout: 30000 });
  return output.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
}

// Starts the server program on a free port (or on the given one, to come back where a browser
// left it) with the extra arguments and resolves with { child, port } once it prints its "Serving"
// line for the scheme.
export async function startServerProgram(programDir, home, extraArguments = [], scheme = 'http', samePort = 0) {
  const port = samePort || await freePort();
  const child = spawn(path.join(programDir, 'questionnaire-server'),
    ['--home', home, '--ip', '127.0.0.1', '--port', String(port), ...extraArguments],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const expected = `Serving ${scheme}://127.0.0.1:${port}/`;
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no "${expected}" within 30 s:\n${output}`)), 30000);
    const collect = (chunk) => {
      output += chunk;
      if (output.includes(expected)) {
        clearTimeout(timer);
        resolve();
      }
    };
    child.stdout.on('data', collect);
    child.stderr.on('data', collect);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the server ended with ${code} before serving:\n${output}`));
    });
  });
  child.removeAllListeners('exit');
  return { child, port };
}

// SIGTERM to the server's pid; resolves with its exit code (or signal), or kills it after 15 s.
export function stopServerProgram(child) {
  if (!child || child.exitCode !== null) {
    return Promise.resolve(child ? child.exitCode : null);
  }
  return new Promise((resolve) => {
    const timer = setTimeout(() => process.kill(child.pid, 'SIGKILL'), 15000);
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      resolve(code ?? signal);
    });
    process.kill(child.pid, 'SIGTERM');
  });
}

// The server program on one program folder, started and stopped as often as a test needs. With
// keepPort it comes back on the port it had, where a page open in the browser (and the draft of its
// origin) finds it again.
export class ServerOnFolder {
  constructor(programDir, home, extraArguments = [], { keepPort = false } = {}) {
    Object.assign(this, { programDir, home, extraArguments, keepPort, child: null, port: 0 });
  }

  get running() {
    return this.child !== null;
  }

  async start() {
    ({ child: this.child, port: this.port } = await startServerProgram(this.programDir, this.home,
      this.extraArguments, 'http', this.keepPort ? this.port : 0));
  }

  // Resolves with the exit code, as stopServerProgram does.
  stop() {
    const child = this.child;
    this.child = null;
    return stopServerProgram(child);
  }

  url(document) {
    return `http://127.0.0.1:${this.port}/${document}`;
  }
}

// What a browser test leaves at its end: its browser profile, its server and its scratch folder.
export async function cleanUpBrowserTest(context, server, work) {
  if (context) {
    await context.close();
  }
  if (server.running) {
    await server.stop();
  }
  fs.rmSync(work, { recursive: true, force: true });
}
