// What the page's tests and its benchmark share: the phone they emulate, where a finger goes on its screen,
// and how headless Chromium is started (Debian's package, found on PATH or named by DF_CHROMIUM).
import fs from 'node:fs';
import path from 'node:path';

export const phone = {viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
                      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36'};
// Where a player's finger goes on a 390 x 844 screen (the game's own layout, as the screenshots show it).
export const at = {guest: [195, 578], play: [195, 470], easy: [195, 337], hard: [195, 529], piece: [195, 675],
                   boardCentre: [195, 382], dieAboveFinger: 78, home: [271, 546], watchBest: [321, 598], watchHard: [195, 529],
                   login: [195, 484], loginContinue: [288, 514], scores: [367, 155]};
/// The distance between cell centres of an n x n board on that screen.
export const cellStep = (n) => (n === 7 ? 55.4 : 79.1);

function whichOnPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, name);
    try {
      fs.accessSync(p, fs.constants.X_OK);
      return p;
    } catch {}
  }
  return name;
}

/// A headless Chromium on its own profile folder; `extra` adds switches.
export function launchChromium(puppeteer, profile, extra = []) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, ...extra];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: whichOnPath(process.env.DF_CHROMIUM || 'chromium'), headless: true, args});
}
