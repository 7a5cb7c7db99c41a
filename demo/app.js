// The demo desk: sample contacts, a pipeline and notes, all in this page's memory.
(() => {
  "use strict";

  const contacts = [
    { name: "王晓明", org: "远航物流 · Yuanhang Logistics" },
    { name: "Li Na", org: "青石咨询 · Qingshi Consulting" },
    { name: "陈嘉怡", org: "明川科技 · Mingchuan Tech" },
    { name: "Zhou Wei", org: "北辰制造 · Beichen Manufacturing" },
    { name: "赵雪", org: "和光零售 · Heguang Retail" },
    { name: "Sun Hao", org: "星桥教育 · Xingqiao Education" },
  ];

  const stages = [
    { key: "lead", label: "线索 Lead", deals: [["远航物流", 12000], ["星桥教育", 8000]] },
    { key: "qualified", label: "已确认 Qualified", deals: [["青石咨询", 26000]] },
    { key: "proposal", label: "方案 Proposal", deals: [["北辰制造", 54000], ["和光零售", 9500]] },
    { key: "won", label: "成交 Won", deals: [["明川科技", 31000]] },
  ];

  const money = new Intl.NumberFormat("zh-CN", { style: "currency", currency: "CNY", maximumFractionDigits: 0 });

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function renderContacts(filter) {
    const list = document.getElementById("contact-list");
    list.replaceChildren();
    const needle = filter.trim().toLowerCase();
    for (const contact of contacts) {
      if (needle && !`${contact.name} ${contact.org}`.toLowerCase().includes(needle)) continue;
      const item = element("li");
      item.append(element("span", "avatar", contact.name.slice(0, 1)));
      const who = element("span", "who");
      who.append(element("span", "name", contact.name), element("span", "org", contact.org));
      item.append(who);
      list.append(item);
    }
  }

  function renderPipeline() {
    const holder = document.getElementById("stages");
    let total = 0;
    for (const stage of stages) {
      const column = element("div", `stage ${stage.key}`);
      column.append(element("h3", "", stage.label));
      for (const [company, amount] of stage.deals) {
        total += amount;
        const deal = element("div", "deal");
        deal.append(element("div", "", company), element("div", "amount", money.format(amount)));
        column.append(deal);
      }
      holder.append(column);
    }
    document.getElementById("pipeline-total").textContent = `合计 Total ${money.format(total)}`;
  }

  function wireNotes() {
    const box = document.getElementById("notes-box");
    const list = document.getElementById("notes-list");
    const saved = document.getElementById("notes-saved");
    document.getElementById("notes-save").addEventListener("click", () => {
      const text = box.value.trim();
      if (!text) return;
      const item = element("li");
      const time = element("time", "", new Date().toLocaleTimeString("zh-CN", { hour: "2-digit", minute: "2-digit" }));
      item.append(time, document.createTextNode(text));
      list.prepend(item);
      box.value = "";
      saved.textContent = "已保存 Saved";
      setTimeout(() => { saved.textContent = ""; }, 1500);
    });
  }

  // The desktop client gives its pages a scripting object; a plain browser does not.
  function showBridge() {
    const badge = document.getElementById("bridge");
    const text = document.getElementById("bridge-text");
    let present = false;
    try {
      present = typeof window.__VELMO__ === "object" && window.__VELMO__ !== null;
    } catch (_) {
      present = false;
    }
    badge.dataset.state = present ? "present" : "absent";
    text.textContent = present ? "桌面客户端已连接 · Desktop bridge present" : "浏览器模式 · No desktop bridge";
  }

  renderContacts("");
  renderPipeline();
  wireNotes();
  showBridge();
  document.getElementById("contact-filter").addEventListener("input", (event) => renderContacts(event.target.value));
})();
