// The page follows Partivox through one event stream (each event is one part of the
// state, sent whole) and asks for things with small JSON posts. It never changes what it
// shows on its own: a tap is shown once Partivox says it happened, so every open page
// shows the same.
'use strict';

(function () {
  const state = {
    slots: [],
    perPage: 20,
    selected: -1,
    waiting: -1,
    page: 0,
    pages: 5,
    power: true,
    bypass: false,
    preset: '',
  };

  const grid = document.getElementById('grid');
  const pages = document.getElementById('pages');
  const presetName = document.getElementById('preset-name');
  const powerButton = document.getElementById('power');
  const bypassButton = document.getElementById('bypass');
  const status = document.getElementById('status');

  function send(action) {
    return fetch('/action', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(action),
      credentials: 'same-origin',
      cache: 'no-store',
    }).catch(function () { /* the stream's state says whether we are connected */ });
  }

  // One page of slot elements, made once and refilled.
  const cells = [];
  for (let i = 0; i < 20; ++i) {
    const cell = document.createElement('button');
    cell.type = 'button';
    cell.className = 'slot empty';
    const name = document.createElement('span');
    name.className = 'name';
    const inst = document.createElement('span');
    inst.className = 'inst';
    const desc = document.createElement('span');
    desc.className = 'desc';
    const number = document.createElement('span');
    number.className = 'number';
    cell.append(name, inst, desc, number);
    cell.addEventListener('click', function () {
      const index = Number(cell.dataset.slot);
      const slot = state.slots[index];
      if (slot && slot.assigned)
        send({ action: 'load', slot: index });
    });
    grid.append(cell);
    cells.push({ cell: cell, name: name, inst: inst, desc: desc, number: number });
  }

  function renderSlots() {
    const first = state.page * state.perPage;
    cells.forEach(function (c, i) {
      const index = first + i;
      const slot = state.slots[index] || { assigned: false, name: '', desc: '', inst: '' };
      c.cell.dataset.slot = String(index);
      c.cell.classList.toggle('empty', !slot.assigned);
      c.cell.classList.toggle('selected', index === state.selected);
      c.cell.classList.toggle('waiting', index === state.waiting);
      c.cell.setAttribute('aria-label', 'Slot ' + (index + 1) + (slot.assigned ? ': ' + slot.name : ', empty'));
      c.name.textContent = slot.assigned ? slot.name : '';
      c.inst.textContent = slot.assigned ? slot.inst : '';
      c.desc.textContent = slot.assigned ? slot.desc : '';
      c.number.textContent = String(index + 1);
    });
  }

  function renderPages() {
    if (pages.children.length !== state.pages) {
      pages.replaceChildren();
      for (let p = 0; p < state.pages; ++p) {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'page';
        button.dataset.page = String(p);
        button.textContent = 'Page ' + (p + 1);
        button.setAttribute('aria-label', 'Page ' + (p + 1));
        button.addEventListener('click', function () {
          if (p !== state.page)
            send({ action: 'page', page: p });
        });
        pages.append(button);
      }
    }
    Array.prototype.forEach.call(pages.children, function (button, p) {
      button.setAttribute('aria-current', p === state.page ? 'true' : 'false');
    });
  }

  function renderSwitches() {
    powerButton.setAttribute('aria-pressed', state.power ? 'true' : 'false');
    bypassButton.setAttribute('aria-pressed', state.bypass ? 'true' : 'false');
    document.body.classList.toggle('off', !state.power);
  }

  function renderPreset() {
    presetName.textContent = state.preset || '—';
    document.title = state.preset ? state.preset + ' · Partivox' : 'Partivox remote';
  }

  powerButton.addEventListener('click', function () { send({ action: 'power', on: !state.power }); });
  bypassButton.addEventListener('click', function () { send({ action: 'bypass', on: !state.bypass }); });

  // A horizontal swipe over the slots turns the page, as on the computer.
  let swipeStart = null;
  grid.addEventListener('touchstart', function (e) {
    if (e.touches.length === 1)
      swipeStart = { x: e.touches[0].clientX, y: e.touches[0].clientY };
  }, { passive: true });
  grid.addEventListener('touchend', function (e) {
    if (!swipeStart || e.changedTouches.length !== 1)
      return;
    const dx = e.changedTouches[0].clientX - swipeStart.x;
    const dy = e.changedTouches[0].clientY - swipeStart.y;
    swipeStart = null;
    if (Math.abs(dx) < 0.3 * grid.clientWidth || Math.abs(dx) < 2 * Math.abs(dy))
      return;
    const target = Math.min(state.pages - 1, Math.max(0, state.page + (dx < 0 ? 1 : -1)));
    if (target !== state.page)
      send({ action: 'page', page: target });
  }, { passive: true });

  function on(name, apply) {
    events.addEventListener(name, function (e) {
      let data;
      try { data = JSON.parse(e.data); } catch (error) { return; }
      apply(data);
    });
  }

  const events = new EventSource('/events');
  on('slots', function (d) { state.slots = d.slots || []; state.perPage = d.perPage || 20; renderSlots(); });
  on('selection', function (d) { state.selected = d.selected; state.waiting = d.waiting; renderSlots(); });
  on('page', function (d) { state.page = d.page; state.pages = d.pages || 5; renderSlots(); renderPages(); });
  on('switches', function (d) { state.power = !!d.power; state.bypass = !!d.bypass; renderSwitches(); });
  on('preset', function (d) {
    state.preset = d.name || '';
    renderPreset();
    // Every part has come once the last one has: the page is live.
    document.body.dataset.live = '1';
  });

  events.addEventListener('open', function () { status.classList.add('hidden'); });
  events.addEventListener('error', function () {
    status.textContent = 'Reconnecting to Partivox…';
    status.classList.remove('hidden');
  });

  renderSlots();
  renderPages();
  renderSwitches();
  renderPreset();
})();
