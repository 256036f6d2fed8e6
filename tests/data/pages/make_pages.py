#!/usr/bin/env python3
"""Writes the result-page fixtures of the collection tests from real draws.

The pages imitate the operator's two layouts (monthly back-number pages and the
games' current-month index pages) with the draws of ../shared/data/*.csv, in
code page 932 as the extractor receives them, and the records they must give
as expected_<game>.csv (the 25 fields of a draw record per line). Run it from
the repository root:  python3 tests/data/pages/make_pages.py ../shared/data
"""
import csv
import datetime
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_draws(path):
    with open(path, newline="") as f:
        return {int(r["draw"]): r for r in csv.DictReader(f)}


def money(v):
    return f"{int(v):,}"


def date_text(d):
    y, m, dd = (int(x) for x in d.split("-"))
    return f"{y}年{m}月{dd}日"


def weekday(d):
    y, m, dd = (int(x) for x in d.split("-"))
    return datetime.date(y, m, dd).isoweekday() % 7 + 1  # 1 = Sunday


def classes(game):
    return 4 if game == 0 else 5


def winners_text(r, k, game):
    w, p = int(r[f"win{k}"]), int(r[f"prize{k}"])
    return "該当なし" if w == 0 and p == 0 else money(w) + "口"


def prize_text(r, k):
    w, p = int(r[f"win{k}"]), int(r[f"prize{k}"])
    return "該当なし" if w == 0 and p == 0 else money(p) + "円"


def record(r, game):
    y, m, d = (int(x) for x in r["date"].split("-"))
    nums = [int(r[f"n{i}"]) for i in range(1, 6 + game)] + [0] * (1 - game)
    win = [int(r[f"win{k}"]) for k in range(1, classes(game) + 1)] + [0] * (1 - game)
    pri = [int(r[f"prize{k}"]) for k in range(1, classes(game) + 1)] + [0] * (1 - game)
    carry = int(r["carryover"]) if game == 1 else 0
    return [game, int(r["draw"]), y * 10000 + m * 100 + d, y, m, d, weekday(r["date"])] + nums + \
        [int(r["bonus"])] + win + pri + [carry]


# Read as a back-number table, the menu would give a record of draw 1.
MENU = """<table class="menu">
<tr><td><a href="/">ホーム</a></td><td><a href="/loto6/">ロト6</a></td><td><a href="/miniloto/">ミニロト</a></td><td>ナンバーズ</td></tr>
<tr><td>第1回から</td><td>2016年4月14日 更新</td><td>販売店</td><td>English</td></tr>
<tr><td>当せん番号</td><td>バックナンバー</td><td>くじの買い方</td><td>よくある質問</td></tr>
<tr><td>抽せん日程</td><td>払戻し</td><td>キャリーオーバー</td><td>サイトマップ</td></tr>
</table>
"""


def page(title, charset, body):
    return f"""<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">
<html lang="ja">
<head>
<meta http-equiv="Content-Type" content="text/html; charset={charset}">
<title>{title}</title>
<script type="text/javascript">var cell = "<td>not a cell</td>";</script>
</head>
<body>
<!-- menu -->
{MENU}<h1>{title}</h1>
{body}
</body>
</html>
"""


def back_numbers(draws, game, closed=True):
    """One back-number table, newest draw first."""
    end_td, end_tr = ("</td>", "</tr>") if closed else ("", "")
    heads = ["回別", "抽せん日", "本数字", "", ""] + (["ボーナス<br>数字"] if game else []) + \
        [f"{k}等" for k in range(1, classes(game) + 1)]
    rows = ["<tr>" + "".join(f"<th>{h}</th>" for h in heads) + "</tr>"]
    for r in sorted(draws, key=lambda r: -int(r["draw"])):
        n = [f"{int(r[f'n{i}']):02d}" for i in range(1, 6 + game)]
        c1 = [f"第{int(r['draw'])}回", date_text(r["date"])] + n[:3]
        if game:
            c1.append(f"({int(r['bonus'])})")
        c1 += [winners_text(r, k, game) for k in range(1, classes(game) + 1)]
        c2 = n[3:] + ([] if game else [f"（{int(r['bonus'])}）"])
        c2 += [prize_text(r, k) for k in range(1, classes(game) + 1)]
        c3 = ["販売実績額", "－", "キャリーオーバー", money(r["carryover"]) + "円"] if game else ["－"]
        for cells in (c1, c2, c3):
            rows.append("<tr>" + "".join(f"<td>&nbsp;{c}&nbsp;{end_td}" for c in cells) + end_tr)
    return '<table class="result" border="1">\n' + "\n".join(rows) + "\n</table>\n"


def current_month_rows(r, game, partial=False):
    n = [f"{int(r[f'n{i}']):02d}" for i in range(1, 6 + game)]
    rows = [["回別", f"第{int(r['draw'])}回"], ["抽せん日", date_text(r["date"])]]
    if game:
        rows += [["本<br>数字"] + n, ["ボーナス数字", f"({int(r['bonus'])})"]]
    else:
        rows += [["本<br>数字"] + n + [f"（{int(r['bonus'])}）"]]
    for k in range(1, classes(game) + 1):
        if k % 2:
            rows.append([f"{k}等", winners_text(r, k, game), prize_text(r, k)])
        else:  # the count and the amount in one cell
            rows.append([f"{k}等", winners_text(r, k, game) + " " + prize_text(r, k)])
    rows.append(["販売実績額", "－"])
    if game:
        rows.append(["キャリーオーバー", money(r["carryover"]) + "円"])
    return rows[:10] if partial else rows


def current_month_table(parts, game):
    rows = []
    for r, partial in parts:
        rows += current_month_rows(r, game, partial)
    html = ['<table class="current">']
    for cells in rows:
        tag = "th"
        html.append("<tr>" + "".join(
            f"<{tag}>{c}</{tag}>" if i == 0 else f"<td>{c}</td>" for i, c in enumerate(cells)) + "</tr>")
    html.append("</table>")
    return "\n".join(html) + "\n"


def write(name, text):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(text.encode("cp932"))


def write_expected(name, records):
    with open(os.path.join(HERE, name), "w", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(records)


def main():
    shared = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "../../../../shared/data")
    mini = read_draws(os.path.join(shared, "miniloto-history.csv"))
    loto6 = read_draws(os.path.join(shared, "loto6-history.csv"))

    # MiniLoto: two monthly pages that share draw 709, and the index page.
    write("mini_2013_03.htm", page("ミニロト 2013年3月", "Shift_JIS",
                                   back_numbers([mini[i] for i in range(706, 710)], 0)))
    write("mini_2013_04.htm", page("ミニロト 2013年4月", "Shift_JIS",
                                   back_numbers([mini[i] for i in range(709, 715)], 0, closed=False).upper()
                                   .replace("&NBSP;", "&nbsp;")))
    write("mini_index.htm", page("ミニロト 当せん番号", "Shift_JIS",
                                 current_month_table([(mini[716], False), (mini[715], False)], 0) +
                                 "<p>前回</p>\n" + current_month_table([(mini[717], False)], 0)))
    write_expected("expected_mini.csv", [record(mini[i], 0) for i in range(706, 718)])

    # Loto6: a monthly page, and the index page (it declares UTF-8, as a page
    # converted by the page engine still does) whose first table has 21 rows:
    # one whole draw and the first ten rows of the next.
    write("loto6_2016_03.htm", page("ロト6 2016年3月", "Shift_JIS",
                                    back_numbers([loto6[i] for i in range(1050, 1059)], 1)))
    write("loto6_index.htm", page("ロト6 当せん番号", "UTF-8",
                                  current_month_table([(loto6[1059], False), (loto6[1060], True)], 1) +
                                  current_month_table([(loto6[1060], False)], 1) +
                                  current_month_table([(loto6[1062], False), (loto6[1061], False)], 1)))
    write_expected("expected_loto6.csv", [record(loto6[i], 1) for i in range(1050, 1063)])


if __name__ == "__main__":
    main()
