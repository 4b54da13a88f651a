// Draws the vector shapes a page's script block lists: the calls gather shapes, paint() puts
// them as one SVG picture into the page box holding the script, under the page's text.
function jsGraphics() {
  this.color = "#000000";
  this.stroke = 1;
  this.shapes = [];
}

jsGraphics.prototype.setColor = function (color) {
  this.color = color;
};

jsGraphics.prototype.setStroke = function (width) {
  this.stroke = width > 0 ? width : 1;
};

jsGraphics.prototype.fillPolygon = function (xs, ys) {
  var points = [];
  for (var i = 0; i < xs.length && i < ys.length; i++) points.push(xs[i] + "," + ys[i]);
  this.shapes.push(["polygon", { points: points.join(" "), fill: this.color }]);
};

jsGraphics.prototype.fillRect = function (x, y, width, height) {
  this.shapes.push(["rect", { x: x, y: y, width: width, height: height, fill: this.color }]);
};

jsGraphics.prototype.drawLine = function (x1, y1, x2, y2) {
  this.shapes.push(["line", {
    x1: x1, y1: y1, x2: x2, y2: y2, stroke: this.color, "stroke-width": this.stroke, "stroke-linecap": "round"
  }]);
};

jsGraphics.prototype.paint = function () {
  var ns = "http://www.w3.org/2000/svg";
  var script = document.currentScript;
  var box = script && script.parentNode ? script.parentNode : document.body;
  var svg = document.createElementNS(ns, "svg");
  svg.setAttribute("width", box.style.width || "100%");
  svg.setAttribute("height", box.style.height || "100%");
  svg.setAttribute("style", "position:absolute;left:0px;top:0px;overflow:visible");
  for (var i = 0; i < this.shapes.length; i++) {
    var shape = document.createElementNS(ns, this.shapes[i][0]);
    var attributes = this.shapes[i][1];
    for (var name in attributes) shape.setAttribute(name, attributes[name]);
    svg.appendChild(shape);
  }
  if (script && script.parentNode === box) box.insertBefore(svg, script);
  else box.appendChild(svg);
  this.shapes = [];
};
