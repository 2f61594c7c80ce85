'use strict';
// The page keeps no band table of its own: the module's table (the same core
// as the desktop program) is the one state, and the controls, the preview,
// the link and the command are drawn from it.
(function () {
  const kSlots = 7;
  const kMinCount = 2;
  const kMinWidth = 2;
  const kMaxWidth = 50;
  const kDefaultWidth = 5;
  const kPictureWidth = 1200;
  const kPictureHeight = 900;
  const kFileName = 'prueba.bmp';
  const kCli = 'bandas-cli';

  // Why the module refused a link, by its code; band numbers come from the module.
  const kLinkFaults = {
    1: (band) => `la banda ${band} no tiene la forma ANCHO:COLOR (por ejemplo 10:C82850).`,
    2: (band) => `la banda ${band} tiene un ancho no válido: debe ser un número entero de 2 a 50.`,
    3: (band) =>
      `la banda ${band} tiene un color no válido: deben ser seis cifras hexadecimales, ` +
      'rojo primero (por ejemplo C82850).',
    4: () => 'debe haber de 2 a 7 bandas separadas por comas.',
  };

  const byId = (id) => document.getElementById(id);
  const countList = byId('band-count');
  const preview = byId('preview');
  const note = byId('note');
  const command = byId('command');
  const copyStatus = byId('copy-status');
  const rows = [];

  let wasm = null;
  let previewImage = null;

  function addOption(list, value, text, selected) {
    const option = document.createElement('option');
    option.value = String(value);
    option.textContent = text;
    option.selected = selected;
    list.append(option);
  }

  function buildControls() {
    for (let n = kMinCount; n <= kSlots; n++) addOption(countList, n, `${n} colores`, n === kMinCount);
    const template = byId('row-template').content;
    for (let k = 1; k <= kSlots; k++) {
      const row = template.firstElementChild.cloneNode(true);
      const label = row.querySelector('.row-label');
      const width = row.querySelector('.row-width');
      const colorLabel = row.querySelector('.row-color-label');
      const color = row.querySelector('.row-color');
      label.textContent = `${k}º color`;
      label.htmlFor = width.id = `band${k}-width`;
      colorLabel.textContent = `Color de la banda ${k}`;
      colorLabel.htmlFor = color.id = `band${k}-color`;
      for (let w = kMinWidth; w <= kMaxWidth; w++) {
        addOption(width, w, `${String(w).padStart(2, '0')} px`, w === kDefaultWidth);
      }
      byId('rows').append(row);
      rows.push({ row, width, color });
    }
  }

  // Rows past the count are disabled and keep their values, as in the dialog.
  function enableRows(count) {
    rows.forEach(({ row, width, color }, i) => {
      const off = i + 1 > count;
      width.disabled = off;
      color.disabled = off;
      row.classList.toggle('off', off);
    });
  }

  const hexOf = (rgb) => '#' + rgb.toString(16).padStart(6, '0');

  function controlsFromModule() {
    const count = wasm.bandas_get_count();
    countList.value = String(count);
    rows.forEach(({ width, color }, i) => {
      width.value = String(wasm.bandas_get_width(i + 1));
      color.value = hexOf(wasm.bandas_get_rgb(i + 1));
    });
    enableRows(count);
  }

  function say(text) {
    note.textContent = text;
    note.hidden = text === '';
  }

  function drawPreview() {
    if (!wasm.bandas_render()) {
      say('No hay memoria suficiente para dibujar la imagen.');
      return false;
    }
    // Rendering may have grown memory, which detaches the old view.
    const buffer = wasm.memory.buffer;
    const start = wasm.bandas_preview_pixels();
    if (!previewImage || previewImage.data.buffer !== buffer || previewImage.data.byteOffset !== start) {
      const pixels = new Uint8ClampedArray(buffer, start, kPictureWidth * kPictureHeight * 4);
      previewImage = new ImageData(pixels, kPictureWidth, kPictureHeight);
    }
    preview.getContext('2d').putImageData(previewImage, 0, 0);
    return true;
  }

  function bandsText() {
    const length = wasm.bandas_write_bands();
    if (length === 0) return '';
    const start = wasm.bandas_text_buffer(length);
    return new TextDecoder().decode(new Uint8Array(wasm.memory.buffer, start, length));
  }

  function showCommand(text) {
    command.value = text === '' ? kCli : `${kCli} ${text.split(',').join(' ')}`;
    copyStatus.textContent = '';
  }

  function refresh() {
    drawPreview();
    showCommand(bandsText());
  }

  // Only a finished choice goes into the address, and without a new history
  // entry, so that dragging across the colour chooser leaves one entry.
  function followInAddress() {
    const text = bandsText();
    if (text !== '') history.replaceState(null, '', '#' + text);
  }

  function fragmentText() {
    const raw = location.hash.replace(/^#/, '');
    try {
      return decodeURIComponent(raw);
    } catch (e) {
      return raw;
    }
  }

  function shorten(text) {
    return text.length > 60 ? text.slice(0, 57) + '…' : text;
  }

  // Reads the link with the module's band reader; anything it refuses leaves
  // the dialog's defaults and says why.
  function applyFragment() {
    const text = fragmentText();
    wasm.bandas_reset();
    let fault = '';
    if (text !== '') {
      const bytes = new TextEncoder().encode(text);
      const start = wasm.bandas_text_buffer(bytes.length);
      if (!start) {
        fault = 'no hay memoria suficiente para leerlo.';
      } else {
        new Uint8Array(wasm.memory.buffer, start, bytes.length).set(bytes);
        const code = wasm.bandas_read_bands(bytes.length);
        if (code !== 0) {
          wasm.bandas_reset();
          const describe = kLinkFaults[code] || (() => 'no se puede leer.');
          fault = describe(wasm.bandas_error_band());
        }
      }
    }
    controlsFromModule();
    say(fault === '' ? '' : `El enlace «#${shorten(text)}» no se puede usar: ${fault} ` +
                            'Se muestran los valores iniciales.');
    refresh();
  }

  // A list reports one choice twice (input, then change): draw it once.
  function onCountChoice() {
    const count = Number(countList.value);
    if (count === wasm.bandas_get_count()) return;
    wasm.bandas_set_count(count);
    enableRows(count);
    say('');
    refresh();
  }

  function onRowChoice(k) {
    const { width, color } = rows[k - 1];
    const pixels = Number(width.value);
    const rgb = parseInt(color.value.slice(1), 16);
    if (pixels === wasm.bandas_get_width(k) && rgb === wasm.bandas_get_rgb(k)) return;
    wasm.bandas_set_band(k, pixels, rgb);
    say('');
    refresh();
  }

  function create() {
    if (!drawPreview()) return;
    const bytes = new Uint8Array(wasm.memory.buffer, wasm.bandas_bmp_bytes(), wasm.bandas_bmp_size());
    const url = URL.createObjectURL(new Blob([bytes.slice()], { type: 'image/bmp' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = kFileName;
    document.body.append(link);
    link.click();
    link.remove();
    // The download has taken its copy long before this.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  async function copyCommand() {
    const text = command.value;
    try {
      await navigator.clipboard.writeText(text);
      copyStatus.textContent = 'Orden copiada.';
      return;
    } catch (e) {
      // No clipboard access here (an older browser, or a page opened from disk).
    }
    command.focus();
    command.select();
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch (e) {
      copied = false;
    }
    copyStatus.textContent = copied ? 'Orden copiada.' : 'Orden seleccionada: cópiala con Ctrl+C.';
  }

  function listen() {
    for (const type of ['input', 'change']) countList.addEventListener(type, onCountChoice);
    countList.addEventListener('change', followInAddress);
    rows.forEach(({ width, color }, i) => {
      for (const control of [width, color]) {
        for (const type of ['input', 'change']) control.addEventListener(type, () => onRowChoice(i + 1));
        control.addEventListener('change', followInAddress);
      }
    });
    byId('create').addEventListener('click', create);
    byId('copy').addEventListener('click', copyCommand);
    window.addEventListener('hashchange', applyFragment);
  }

  function moduleBytes() {
    const binary = atob(byId('bandas-module').textContent.trim());
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function setControlsUsable(usable) {
    countList.disabled = !usable;
    byId('create').disabled = !usable;
    if (!usable) enableRows(0);
  }

  // Only the hosted site links a manifest and brings its worker, which keeps
  // the site working offline; the page opened from disk registers nothing.
  // The address is relative, so the site works under any path. Without the
  // worker the page works as before, only not offline: nothing to say.
  function registerSiteWorker() {
    if (!document.querySelector('link[rel="manifest"]')) return;
    if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  async function start() {
    buildControls();
    setControlsUsable(false);
    try {
      const { instance } = await WebAssembly.instantiate(moduleBytes(), {});
      wasm = instance.exports;
      wasm._initialize();
    } catch (e) {
      say('Este navegador no puede ejecutar el dibujo de la imagen (WebAssembly): ' +
          'prueba con uno más reciente.');
      return;
    }
    setControlsUsable(true);
    listen();
    applyFragment();
    performance.mark('bandas-first-preview');
    registerSiteWorker();
  }

  start();
})();
