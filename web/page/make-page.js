'use strict';
// make-page.js [--site MANIFEST] HTML CSS JS WASM OUT: the one self-contained
// page, its style, script and module inline, so that it works opened straight
// from disk. With --site, the same page as the hosted site's index.html: it
// also links the manifest beside it and takes the manifest's theme colour
// (the page's script registers the site's worker only where it finds that
// link). The bytes depend on the inputs only (no time, no paths), so a
// release is reproducible.
const fs = require('fs');
const path = require('path');

const { cspHash } = require('./csp-hash');

function fail(message) {
  console.error(`make-page: ${message}`);
  process.exit(1);
}

const args = process.argv.slice(2);
const manifestFile = args[0] === '--site' ? args.splice(0, 2)[1] : null;
const [htmlFile, cssFile, jsFile, wasmFile, outFile] = args;
if (!outFile || args.length !== 5) fail('usage: make-page.js [--site MANIFEST] HTML CSS JS WASM OUT');

const read = (file) => fs.readFileSync(file, 'utf8');
// Whole-line comments are for whoever reads the sources, not for the browser;
// dropping them keeps the page under its size limit. No string of the script
// or the style spans lines, so none is cut.
const css = read(cssFile).replace(/^[ \t]*\/\*[^]*?\*\/[ \t]*\n/gm, '');
const js = read(jsFile).replace(/^[ \t]*\/\/.*\n/gm, '');
const wasm = fs.readFileSync(wasmFile).toString('base64');

// Text that would end its element early cannot be inlined as it is.
if (/<\/style/i.test(css)) fail(`${cssFile} holds "</style"`);
if (/<\/script|<!--/i.test(js)) fail(`${jsFile} holds "</script" or "<!--"`);

// Each place must be there exactly once, or the page would silently miss a part.
function replaceOnce(text, place, by) {
  const at = text.indexOf(place);
  if (at < 0 || text.indexOf(place, at + 1) >= 0) fail(`${htmlFile} must hold ${place} once`);
  return text.slice(0, at) + by + text.slice(at + place.length);
}

const style = `\n${css}`;
const script = `\n${js}`;

// The page runs its own script and style and nothing else: no inline code
// but these two, no request anywhere. 'wasm-unsafe-eval' lets it compile its
// module; the manifest, its icons (fetched under img-src) and the service
// worker serve a hosted copy of the page and mean nothing opened from disk.
const policy = [
  ['default-src', "'none'"],
  ['script-src', cspHash(script), "'wasm-unsafe-eval'"],
  ['style-src', cspHash(style)],
  ['img-src', "'self'", 'data:'],
  ['manifest-src', "'self'"],
  ['worker-src', "'self'"],
  ['base-uri', "'none'"],
  ['form-action', "'none'"],
].map((directive) => directive.join(' ')).join('; ');

// Each band's row is written once in the page's source and repeated here, so
// that the built page shows every row with its starting values even with no
// script. How many rows, and how many start on, the count list says: its
// largest choice and its selected one.
function countChoices(text) {
  const list = /<select id="band-count"[^>]*>([^]*?)<\/select>/.exec(text);
  const values = list ? [...list[1].matchAll(/<option value="(\d+)"( selected)?>/g)] : [];
  const chosen = values.find((option) => option[2]);
  if (!values.length || !chosen) fail(`${htmlFile} must hold the list band-count with a selected option`);
  return { largest: Math.max(...values.map((option) => Number(option[1]))), starting: Number(chosen[1]) };
}

function writeRows(text) {
  const template = /^[ \t]*<!-- row:[^]*?-->\n([^]*?)^[ \t]*<!-- \/row -->\n/m;
  const found = template.exec(text);
  if (!found || template.test(text.slice(found.index + found[0].length))) fail(`${htmlFile} must hold one row template`);
  const { largest, starting } = countChoices(text);
  let rows = '';
  for (let n = 1; n <= largest; n++) {
    rows += found[1].replaceAll('@N@', String(n)).replaceAll('@OFF@', n > starting ? ' off' : '');
  }
  return text.slice(0, found.index) + rows + text.slice(found.index + found[0].length);
}

let page = writeRows(read(htmlFile));
page = replaceOnce(page, '<!-- Content-Security-Policy -->',
                   `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
page = replaceOnce(page, '<link rel="stylesheet" href="bandas.css">', `<style>${style}</style>`);
page = replaceOnce(page, '<script src="bandas.js"></script>', `<script>${script}</script>`);
page = replaceOnce(
  page,
  '<script id="bandas-module" type="application/octet-stream"></script>',
  `<script id="bandas-module" type="application/octet-stream">${wasm}</script>`);

if (manifestFile) {
  let manifest;
  try {
    manifest = JSON.parse(read(manifestFile));
  } catch (error) {
    fail(`${manifestFile} is not JSON: ${error.message}`);
  }
  if (!/^#[0-9a-f]{6}$/i.test(manifest.theme_color || '')) fail(`${manifestFile} has no theme_color #rrggbb`);
  page = replaceOnce(page, '</head>',
    `<link rel="manifest" href="${path.basename(manifestFile)}">\n<meta name="theme-color" content="${manifest.theme_color}">\n</head>`);
}

const temporary = `${outFile}.part`;
fs.writeFileSync(temporary, page);
fs.renameSync(temporary, outFile);
