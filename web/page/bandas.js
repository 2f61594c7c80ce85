'use strict';
// The page keeps no band table of its own: the module's table (the same core
// as the desktop program) is the one state, and the controls, the preview,
// the link and the command are drawn from it. Each of the user's actions is
// one call into the module, which says whether anything changed.
(function () {
  const kSlots = 7;
  const kMinWidth = 2;
  const kMaxWidth = 50;
  const kPictureWidth = 1200;
  const kPictureHeight = 900;
  const kFileName = 'prueba.bmp';

  // Why the module refused a link, by its code; band numbers come from the module.
  const kLinkFaults = {
    1: (band) => `la banda ${band} no tiene la forma ANCHO:COLOR (por ejemplo 10:C82850).`,
    2: (band) => `la banda ${band} tiene un ancho no válido: debe ser un número entero de 2 a 50.`,
    3: (band) =>
      `la banda ${band} tiene un color no válido: deben ser seis cifras hexadecimales, ` +
      'rojo primero (por ejemplo C82850), o tres que valen por seis (C85 es CC8855).',
    4: () => 'debe haber de 2 a 7 bandas, separadas por comas o espacios.',
    5: (band) => `tras la banda ${band} viene otra sin una coma entre las dos.`,
  };
  const kHexFault = 'No es un color: escribe seis cifras hexadecimales, como C82850, o tres, como C85.';
  const kNoMemory = 'No hay memoria suficiente para dibujar la imagen.';

  const byId = (id) => document.getElementById(id);
  const countList = byId('band-count');
  const fitBox = byId('fit-box');
  const fit = byId('preview-fit');
  const preview = byId('preview');
  const fullView = byId('full-view');
  const zoom = byId('zoom');
  const note = byId('note');
  const command = byId('command');
  const copyStatus = byId('copy-status');
  const rows = [];
  // The link as last shown with the command, for the address once a choice
  // is finished.
  let link = '';
  // The fitted rows, one pixel wide, before they are stretched across.
  const column = document.createElement('canvas');
  column.width = 1;

  let wasm = null;
  // The two views of the picture, each a canvas whose drawing buffer is the
  // device pixels of its box, so that no engine scales it on its way to the
  // screen. The fitted one fills its 4:3 box: width and height are its device
  // pixels as last seen (0 while it is hidden). The 100 % one is given the
  // CSS size of 1200 × 900 device pixels at the screen's ratio.
  const views = {
    fit: { canvas: fit, width: 0, height: 0 },
    full: { canvas: preview, width: kPictureWidth, height: kPictureHeight },
  };

  // Every width, made once and copied into each list: cloning is native
  // work, building 343 options one by one from script is not. They come
  // after the first frame: laying them out would hold the first preview back.
  function widthChoices() {
    const choices = document.createDocumentFragment();
    for (let w = kMinWidth; w <= kMaxWidth; w++) {
      const option = document.createElement('option');
      option.value = String(w);
      option.textContent = widthText(w);
      choices.append(option);
    }
    return choices;
  }

  function addWidthChoices() {
    const choices = widthChoices();
    for (const { width } of rows) {
      const chosen = width.value;
      width.replaceChildren(choices.cloneNode(true));
      width.value = chosen;
    }
  }

  const widthText = (pixels) => `${String(pixels).padStart(2, '0')} px`;

  // Until the other choices are added, a list's one option is the width.
  function showWidth(list, pixels) {
    if (list.options.length > 1) {
      list.value = String(pixels);
      return;
    }
    list.options[0].value = String(pixels);
    list.options[0].textContent = widthText(pixels);
  }

  // The rows are in the page as it is written, showing the defaults even with
  // no script; only the width lists' other choices are added, later.
  function findControls() {
    for (let k = 1; k <= kSlots; k++) {
      const width = byId(`band${k}-width`);
      rows.push({
        row: width.closest('.row'),
        width,
        color: byId(`band${k}-color`),
        hex: byId(`band${k}-hex`),
        hexError: byId(`band${k}-hex-error`),
      });
    }
  }

  // Rows past the count are disabled and keep their values, as in the dialog.
  function enableRows(count) {
    rows.forEach(({ row, width, color, hex }, i) => {
      const off = i + 1 > count;
      width.disabled = off;
      color.disabled = off;
      hex.disabled = off;
      row.classList.toggle('off', off);
    });
  }

  const hexDigits = (rgb) => rgb.toString(16).padStart(6, '0').toUpperCase();

  function markHex(k, valid) {
    const { hex, hexError } = rows[k - 1];
    if (valid) hex.removeAttribute('aria-invalid');
    else hex.setAttribute('aria-invalid', 'true');
    hexError.textContent = valid ? '' : kHexFault;
  }

  function showCode(k, rgb) {
    rows[k - 1].hex.value = hexDigits(rgb);
    markHex(k, true);
  }

  function showColour(k) {
    const rgb = wasm.bandas_get_rgb(k);
    rows[k - 1].color.value = '#' + hexDigits(rgb).toLowerCase();
    showCode(k, rgb);
  }

  function controlsFromModule() {
    const count = wasm.bandas_get_count();
    countList.value = String(count);
    for (let k = 1; k <= kSlots; k++) {
      showWidth(rows[k - 1].width, wasm.bandas_get_width(k));
      showColour(k);
    }
    enableRows(count);
  }

  function say(text) {
    note.textContent = text;
    note.hidden = text === '';
  }

  // Engines that report a box in device pixels (ResizeObserver's
  // device-pixel-content-box) are asked for it whenever it changes; elsewhere
  // it is worked out here the way engines snap a canvas to the screen: each
  // edge to its nearest device pixel.
  const reportsDevicePixels = typeof ResizeObserverEntry === 'function' &&
    'devicePixelContentBoxSize' in ResizeObserverEntry.prototype;

  function snappedSize(canvas) {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    const edge = (at) => Math.round(at * ratio);
    return { width: edge(box.right) - edge(box.left), height: edge(box.bottom) - edge(box.top) };
  }

  function resizeView(view, { width, height }) {
    if (width === view.width && height === view.height) return false;
    view.width = width;
    view.height = height;
    return true;
  }

  // The 100 % view's CSS size: one picture pixel per device pixel at this ratio.
  function sizeFullView() {
    const ratio = window.devicePixelRatio || 1;
    preview.style.width = `${kPictureWidth / ratio}px`;
    preview.style.height = `${kPictureHeight / ratio}px`;
  }

  const zoomed = () => zoom.getAttribute('aria-pressed') === 'true';

  // Each device row the area average of the picture rows it covers (the
  // module's box filter), stretched across unsmoothed: every row of the
  // picture is one colour, so nothing else is lost. At 900 rows they are the
  // picture's own rows.
  function drawView(view) {
    const { canvas, width, height } = view;
    if (width < 1 || height < 1) return true;
    const start = wasm.bandas_fit_rows(height);
    if (!start) {
      say(kNoMemory);
      return false;
    }
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    column.height = height;
    const pixels = new Uint8ClampedArray(wasm.memory.buffer, start, height * 4);
    column.getContext('2d').putImageData(new ImageData(pixels, 1, height), 0, 0);
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(column, 0, 0, 1, height, 0, 0, width, height);
    return true;
  }

  // The shown view at its size now. Where the engine reports device pixels, a
  // size it has reported stands (a view just shown has none yet, and the
  // report that follows before the next frame corrects the one taken here);
  // elsewhere it is taken on every drawing, since a change above the view
  // (a note shown) may move it onto other device pixels.
  function drawPreview() {
    if (zoomed()) return drawView(views.full);
    if (!reportsDevicePixels || views.fit.width === 0) resizeView(views.fit, snappedSize(fit));
    return drawView(views.fit);
  }

  function redrawFitIfResized(size) {
    if (resizeView(views.fit, size) && !zoomed()) drawView(views.fit);
  }

  function onDevicePixels([entry]) {
    const [box] = entry.devicePixelContentBoxSize;
    redrawFitIfResized({ width: box.inlineSize, height: box.blockSize });
  }

  const remeasure = () => redrawFitIfResized(snappedSize(fit));

  // An engine that cannot size a text area to its text (CSS field-sizing)
  // gets its height set here, so that the whole command shows, wrapped.
  const commandSizesItself = window.CSS && CSS.supports('field-sizing', 'content');

  function fitCommandHeight() {
    if (commandSizesItself) return;
    command.style.height = 'auto';
    command.style.height = `${command.scrollHeight + command.offsetHeight - command.clientHeight}px`;
  }

  // The link and the command, both written by the module in one call; with
  // no memory for them, neither, rather than the last picture's.
  function linkAndCommand() {
    const start = wasm.bandas_write_link_and_command();
    if (!start) {
      say(kNoMemory);
      return ['', ''];
    }
    const memory = new Uint8Array(wasm.memory.buffer);
    const texts = new TextDecoder().decode(memory.subarray(start, memory.indexOf(0, start)));
    const newline = texts.indexOf('\n');
    return [texts.slice(0, newline), texts.slice(newline + 1)];
  }

  // The command first: measuring the view then lays out the page as it
  // will be painted, once. The link waits for the choice to be finished.
  function refresh() {
    [link, command.value] = linkAndCommand();
    copyStatus.textContent = '';
    fitCommandHeight();
    drawPreview();
  }

  // Only a finished choice goes into the address, and without a new history
  // entry, so that dragging across the colour chooser leaves one entry.
  function followInAddress() {
    if (link !== '') history.replaceState(null, '', '#' + link);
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

  // The text into the module's text buffer; its length, or -1 with no memory.
  function putText(text) {
    const bytes = new TextEncoder().encode(text);
    const start = wasm.bandas_text_buffer(bytes.length);
    if (!start) return -1;
    new Uint8Array(wasm.memory.buffer, start, bytes.length).set(bytes);
    return bytes.length;
  }

  // Reads the link with the module's band reader into the module and the
  // controls; anything it refuses leaves the dialog's defaults and says why.
  function readFragment() {
    const text = fragmentText();
    const length = text === '' ? 0 : putText(text);
    const code = wasm.bandas_open_link(Math.max(length, 0));
    let fault = '';
    if (length < 0) {
      fault = 'no hay memoria suficiente para leerlo.';
    } else if (code !== 0) {
      const describe = kLinkFaults[code] || (() => 'no se puede leer.');
      fault = describe(wasm.bandas_error_band());
    }
    controlsFromModule();
    say(fault === '' ? '' : `El enlace «#${shorten(text)}» no se puede usar: ${fault} ` +
                            'Se muestran los valores iniciales.');
  }

  function applyFragment() {
    readFragment();
    refresh();
  }

  // What a change redraws; a choice of what the table had redraws nothing.
  function changed() {
    say('');
    refresh();
  }

  // A list reports one choice twice (input, then change): draw it once.
  function onCountChoice() {
    const count = Number(countList.value);
    if (!wasm.bandas_set_count(count)) return;
    enableRows(count);
    changed();
  }

  // A choice in the row, even of what it had, leaves the code field showing
  // the band's colour: a refused code's mark would no longer be true.
  function onRowChoice(k) {
    const { width, color } = rows[k - 1];
    if (wasm.bandas_choose(k, Number(width.value), parseInt(color.value.slice(1), 16))) changed();
    showCode(k, wasm.bandas_get_rgb(k));
  }

  // The code as the command line reads a colour, by the module's own reader
  // (which also passes over blanks pasted around it); what it refuses is
  // marked and changes nothing.
  function onHexEntry(k) {
    const length = putText(rows[k - 1].hex.value);
    const result = length < 0 ? -1 : wasm.bandas_set_colour_text(k, length);
    if (result < 0) {
      markHex(k, false);
      return;
    }
    if (result > 0) changed();
    showColour(k);
    followInAddress();
  }

  function create() {
    if (!wasm.bandas_render()) {
      say(kNoMemory);
      return;
    }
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

  function toggleZoom() {
    const on = !zoomed();
    zoom.setAttribute('aria-pressed', String(on));
    fullView.hidden = !on;
    fitBox.hidden = on;
    drawPreview();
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

  // On paper: the exact picture, each band in words beside its colour, the
  // command and the link, so that the paper can be made again.
  function prepareForPrint() {
    drawView(views.full);
    const list = byId('print-bands');
    list.textContent = '';
    for (let k = 1; k <= wasm.bandas_get_count(); k++) {
      const item = document.createElement('li');
      const swatch = document.createElement('span');
      const rgb = hexDigits(wasm.bandas_get_rgb(k));
      swatch.className = 'swatch';
      swatch.style.backgroundColor = `#${rgb}`;
      item.append(swatch, `${wasm.bandas_get_width(k)} px, color ${rgb}`);
      list.append(item);
    }
    byId('print-command').textContent = `Orden: ${command.value}`;
    byId('print-link').textContent = `Enlace: ${location.href}`;
  }

  // A new pixel ratio (the page zoomed, the window moved to another screen)
  // may leave the CSS size as it was: the 100 % view takes its new CSS size,
  // and the fitted view is measured again. An engine that reports device
  // pixels reports the new ones too, the same; but a driver's emulated
  // ratio reaches the page only here.
  function watchPixelRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener('change', () => {
      sizeFullView();
      remeasure();
      fitCommandHeight();
      watchPixelRatio();
    }, { once: true });
  }

  function watchViews() {
    if (reportsDevicePixels) new ResizeObserver(onDevicePixels).observe(fit, { box: 'device-pixel-content-box' });
    else new ResizeObserver(remeasure).observe(fitBox);
    window.addEventListener('resize', fitCommandHeight);
    watchPixelRatio();
  }

  function listen() {
    for (const type of ['input', 'change']) countList.addEventListener(type, onCountChoice);
    countList.addEventListener('change', followInAddress);
    rows.forEach(({ width, color, hex }, i) => {
      for (const control of [width, color]) {
        for (const type of ['input', 'change']) control.addEventListener(type, () => onRowChoice(i + 1));
        control.addEventListener('change', followInAddress);
      }
      hex.addEventListener('change', () => onHexEntry(i + 1));
      hex.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') onHexEntry(i + 1);
      });
    });
    byId('create').addEventListener('click', create);
    byId('copy').addEventListener('click', copyCommand);
    zoom.addEventListener('click', toggleZoom);
    window.addEventListener('hashchange', applyFragment);
    window.addEventListener('beforeprint', prepareForPrint);
    watchViews();
  }

  // The engine's own base64 reader where it has one: a loop over 27,000
  // characters in a page's first, unoptimised script takes milliseconds.
  function moduleBytes() {
    const text = byId('bandas-module').textContent.trim();
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The controls are disabled as the page is written: only a working module
  // enables them.
  function enableControls() {
    for (const id of ['band-count', 'create', 'zoom', 'copy']) byId(id).disabled = false;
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

  // Once the first frame is painted; a tab in the background paints none,
  // so a timer stands in.
  function afterFirstFrame(work) {
    let done = false;
    const once = () => {
      if (done) return;
      done = true;
      work();
    };
    requestAnimationFrame(() => setTimeout(once));
    setTimeout(once, 250);
  }

  // Everything before the first preview is synchronous, so that the picture
  // is there in the first frame the browser paints; the lists' other widths
  // come just after it.
  function start() {
    findControls();
    try {
      wasm = new WebAssembly.Instance(new WebAssembly.Module(moduleBytes()), {}).exports;
      wasm._initialize();
    } catch (e) {
      say('Este navegador no puede ejecutar el dibujo de la imagen (WebAssembly): ' +
          'prueba con uno más reciente.');
      return;
    }
    enableControls();
    // The controls take the link's values before the page's first layout,
    // which measuring the fitted view forces, so that it is laid out once.
    readFragment();
    sizeFullView();
    refresh();
    performance.mark('bandas-first-preview');
    listen();
    afterFirstFrame(() => {
      addWidthChoices();
      performance.mark('bandas-ready');
      registerSiteWorker();
    });
  }

  start();
})();
