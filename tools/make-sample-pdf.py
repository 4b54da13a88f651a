#!/usr/bin/python3
"""Writes the sample PDF of the repository (samples/harbour-report.pdf): three pages: a title over two
columns of even length, a ruled table with a spanned header and a bulleted and a numbered list, in
the standard fonts (nothing embedded, so it stays small). The text is fixed and the output is
byte for byte the same on every run (ReportLab's invariant mode).

    usage: tools/make-sample-pdf.py [OUT.pdf]       (Debian: python3-reportlab)
"""
import os
import sys

from reportlab import rl_config

rl_config.invariant = 1

from reportlab.lib import colors
from reportlab.lib.enums import TA_JUSTIFY
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.units import cm
from reportlab.platypus import (BaseDocTemplate, Frame, ListFlowable, ListItem, PageBreak, PageTemplate, Paragraph,
                                Spacer, Table, TableStyle)
from reportlab.platypus.flowables import BalancedColumns

BODY = ParagraphStyle("body", fontName="Times-Roman", fontSize=10.5, leading=13.5, alignment=TA_JUSTIFY,
                      spaceAfter=6)
HEAD = ParagraphStyle("head", fontName="Helvetica-Bold", fontSize=12, leading=15, spaceBefore=6, spaceAfter=4)
TITLE = ParagraphStyle("title", fontName="Helvetica-Bold", fontSize=20, leading=24, alignment=1)
SUBTITLE = ParagraphStyle("subtitle", fontName="Helvetica", fontSize=11, leading=14, alignment=1)

COLUMNS = [
    ("Summary",
     ["The quarter closed with more ships, more cargo and fewer delays than the same months of last "
      "year. The new berth on the east quay took its first vessels in May, and the dredging of the "
      "outer channel finished two weeks before the date the board had set.",
      "This report gives the traffic of the quarter, the state of the works and the plans for the "
      "coming season. The figures are those of the harbour office; the tonnage is gross tonnage."]),
    ("Traffic",
     ["Four hundred and twelve ships called at the harbour, against three hundred and seventy in "
      "the second quarter of last year. Timber and grain made up most of the cargo; the ferry "
      "service carried a record number of passengers in June.",
      "Waiting times at the outer anchorage fell to under six hours on average, as the pilots now "
      "work in three shifts and the tugs are shared between the two basins."]),
    ("Works",
     ["The east quay is complete but for its lighting, which the contractor will fit in the autumn. "
      "The old timber pier remains closed to vehicles until its deck is replaced.",
      "The dredger will return in October to clear the silt that the spring floods carried into "
      "the inner basin; the channel markers will be moved at the same time."]),
    ("Outlook",
     ["Bookings for the autumn are strong, above all for grain. The board expects the harbour to "
      "pass one million tonnes of cargo in a year for the first time, and will ask the council for "
      "a second crane on the east quay."]),
    ("Safety",
     ["No one was hurt at work in the harbour this quarter. Two small fires on board ships at the "
      "grain berth were put out by their crews before the harbour brigade arrived; both started in "
      "the galley.",
      "The new radio system links the pilots, the tugs and the harbour office on one channel, and "
      "the old telephone line to the lighthouse has been kept as a second way to call for help."]),
    ("Staff",
     ["Six new pilots finished their training in April, and two of the longest serving pilots "
      "retired at the end of June after more than thirty years each at the harbour.",
      "The harbour office now opens at six in the morning on weekdays, an hour earlier than "
      "before, so that the first ferry of the day can be cleared without waiting."]),
    ("Accounts",
     ["Income from harbour dues rose by one tenth against the same quarter of last year. The cost "
      "of the dredging was met from the reserve fund, as the board had agreed in January, and the "
      "fund will be built up again from next year's dues."]),
]

TABLE = [
    ["Month", "Ships", "", "Cargo (tonnes)", "", "Passengers"],
    ["", "Arrived", "Departed", "Landed", "Shipped", ""],
    ["April", "128", "125", "61,240", "48,115", "9,870"],
    ["May", "139", "141", "70,515", "52,960", "12,430"],
    ["June", "145", "143", "74,880", "57,305", "16,215"],
    ["Quarter", "412", "409", "206,635", "158,380", "38,515"],
]

BULLETS = [
    "Fit the lighting of the east quay before the evenings draw in.",
    "Replace the deck of the old timber pier and open it to vehicles again.",
    "Move the channel markers once the autumn dredging is done.",
]

STEPS = [
    "The harbour master sets the order of the berths each morning.",
    "The pilots board each ship at the outer anchorage.",
    "The tugs bring the ship to its berth in either basin.",
    "The harbour office records the cargo and the passengers landed.",
]


def story():
    s = [Paragraph("Harbour Ledger", TITLE), Paragraph("Report of the second quarter", SUBTITLE), Spacer(1, 24)]
    columns = []
    for head, paragraphs in COLUMNS:
        columns.append(Paragraph(head, HEAD))
        columns += [Paragraph(p, BODY) for p in paragraphs]
    # Two columns of even length under the title.
    s += [BalancedColumns(columns, nCols=2, spaceBefore=0, innerPadding=0.4 * cm), PageBreak()]
    s.append(Paragraph("Traffic by month", HEAD))
    table = Table(TABLE, colWidths=[2.8 * cm, 2.2 * cm, 2.2 * cm, 2.8 * cm, 2.8 * cm, 2.8 * cm])
    table.setStyle(TableStyle([
        ("GRID", (0, 0), (-1, -1), 0.6, colors.black),
        ("SPAN", (1, 0), (2, 0)), ("SPAN", (3, 0), (4, 0)), ("SPAN", (0, 0), (0, 1)), ("SPAN", (5, 0), (5, 1)),
        ("BACKGROUND", (0, 0), (-1, 1), colors.lightgrey),
        ("FONTNAME", (0, 0), (-1, 1), "Helvetica-Bold"),
        ("FONTNAME", (0, -1), (-1, -1), "Helvetica-Bold"),
        ("FONTNAME", (0, 2), (-1, -2), "Helvetica"),
        ("ALIGN", (1, 2), (-1, -1), "RIGHT"),
        ("VALIGN", (0, 0), (-1, -1), "MIDDLE"),
    ]))
    s += [Spacer(1, 6), table, Spacer(1, 10),
          Paragraph("The quarter's row sums the three months. Passengers are those of the ferry service "
                    "and of the cruise calls together.", BODY),
          PageBreak()]
    s.append(Paragraph("Work for the autumn", HEAD))
    s.append(ListFlowable([ListItem(Paragraph(t, BODY)) for t in BULLETS], bulletType="bullet", start="\u2022",
                          leftIndent=18))
    s.append(Paragraph("How a ship is brought in", HEAD))
    s.append(ListFlowable([ListItem(Paragraph(t, BODY)) for t in STEPS], bulletType="1", bulletFormat="%s.",
                          leftIndent=18))
    s.append(Paragraph("Questions about this report go to the harbour office.", BODY))
    return s


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "samples", "harbour-report.pdf")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    width, height = A4
    margin = 2 * cm
    body = [Frame(margin, margin, width - 2 * margin, height - 2 * margin, id="body")]
    doc = BaseDocTemplate(out, pagesize=A4, title="Harbour Ledger", author="Tideway")
    doc.addPageTemplates([PageTemplate(id="body", frames=body)])
    doc.build(story())


if __name__ == "__main__":
    main()
