// node module_bench.mjs BANDAS_WASM BANDAS_RENDER_FLOOR [RUNS]
// bandas_render (draw, BMP encode) in the web module under node
// against the same entry points built natively, in one run. Both sides take the
// fastest of their calls: other work on the machine only ever adds time.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

const [wasmFile, floorFile, runsText = '5'] = process.argv.slice(2);
const runs = Number(runsText);
if (!wasmFile || !floorFile || !(runs >= 1)) {
  console.error('usage: node module_bench.mjs BANDAS_WASM BANDAS_RENDER_FLOOR [RUNS]');
  process.exit(2);
}
const WARM_UP_RUNS = 5;
const ROUNDS = 25;
const WARM_UP_MS = 500;

const { instance } = await WebAssembly.instantiate(readFileSync(wasmFile), {});
const module = instance.exports;
module._initialize();
module.bandas_open_link(0);

function setPicture(fragment) {
  const bytes = new TextEncoder().encode(fragment);
  const pointer = module.bandas_text_buffer(bytes.length);
  new Uint8Array(module.memory.buffer, pointer, bytes.length).set(bytes);
  if (module.bandas_open_link(bytes.length) !== 0) throw new Error(`cannot read ${fragment}`);
}

function fastestRenderMs() {
  let fastest = Infinity;
  for (let run = 0; run < WARM_UP_RUNS + runs; ++run) {
    const start = performance.now();
    if (!module.bandas_render()) throw new Error('the module could not draw');
    if (run >= WARM_UP_RUNS) fastest = Math.min(fastest, performance.now() - start);
  }
  return fastest;
}

// The engine first runs quick baseline code and compiles the hot functions
// optimised in the background; the figure is for the optimised code, which a
// page reaches after its first few redraws.
const warmUpUntil = performance.now() + WARM_UP_MS;
while (performance.now() < warmUpUntil) module.bandas_render();

// Rounds of native then module, so that both meet the machine alike.
const pictures = new Map();
for (let round = 0; round < ROUNDS; ++round) {
  const floor = execFileSync(floorFile, [String(runs)], { encoding: 'utf8' }).trim().split('\n');
  for (const line of floor) {
    const [fragment, nativeText] = line.split(' ');
    setPicture(fragment);
    const fastest = pictures.get(fragment) ?? { module: Infinity, native: Infinity };
    fastest.module = Math.min(fastest.module, fastestRenderMs());
    fastest.native = Math.min(fastest.native, Number(nativeText));
    pictures.set(fragment, fastest);
  }
}

console.log(`bandas_render, node ${process.version}, fastest of ${ROUNDS} rounds of ${runs} calls:`);
let moduleSum = 0;
let nativeSum = 0;
for (const [fragment, fastest] of pictures) {
  console.log(
    `  ${fastest.module.toFixed(3)} ms module, ${fastest.native.toFixed(3)} ms native  ${fragment}`,
  );
  moduleSum += fastest.module;
  nativeSum += fastest.native;
}
console.log(
  `module render+encode / native = ${(moduleSum / nativeSum).toFixed(2)}  ` +
    '(node; draw and BMP encode of every picture; goal <= 1.2)',
);
